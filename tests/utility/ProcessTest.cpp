#include "utility/Process.h"
#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>

using kvz::Process;
using namespace std::chrono_literals;

namespace {

Process started(const QString& program, const QString& arguments)
{
    auto result = Process::exec(program, arguments);
    EXPECT_TRUE(result.isRight()) << program.toStdString();
    return result.isRight() ? std::move(result.right()) : Process();
}

// A script in a folder whose name has a blank; it writes its arguments,
// one per line, to the file named by its first argument, or "none" to
// out.txt when it has no argument at all.
class ProcessArguments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("my tools")));
        m_script = m_dir.path() + QStringLiteral("/my tools/args.sh");
        QFile script(m_script);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n[ $# -eq 0 ] && { echo none > \"$(dirname \"$0\")/../out.txt\"; exit 0; }\n"
                     "out=\"$1\"; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_out = m_dir.path() + QStringLiteral("/out.txt");
    }

    QStringList written() const
    {
        QFile file(m_out);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeLast();
        return lines;
    }

    QString quoted(const QString& text) const { return QLatin1Char('"') + text + QLatin1Char('"'); }

    QTemporaryDir m_dir;
    QString m_script;
    QString m_out;
};

} // namespace

TEST(Process, StartFailuresGiveErrorCodes)
{
    const auto missing = Process::exec(QStringLiteral("/no/such/program"), QString());
    ASSERT_TRUE(missing.isLeft());
    EXPECT_EQ(missing.left().code(), Process::Error::FileNotFound);
    const auto notInPath = Process::exec(QStringLiteral("kvz-no-such-program --help"));
    ASSERT_TRUE(notInPath.isLeft());
    EXPECT_EQ(notInPath.left().code(), Process::Error::FileNotFound);
    const auto folder = Process::exec(QDir::tempPath(), QString());
    ASSERT_TRUE(folder.isLeft());
    EXPECT_EQ(folder.left().code(), Process::Error::Other);
    EXPECT_TRUE(Process::exec(QString()).isLeft());
}

TEST(Process, WaitReturnsTheExitCodeAndEmptiesTheObject)
{
    Process child = started(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 3\""));
    EXPECT_TRUE(child.waitable());
    EXPECT_GT(child.native_handle(), 0);
    EXPECT_EQ(child.wait(), 3);
    EXPECT_FALSE(child.waitable());
    EXPECT_EQ(child.native_handle(), Process::invalidHandle);
}

TEST(Process, TimedWait)
{
    Process sleeper = started(QStringLiteral("/bin/sleep"), QStringLiteral("30"));
    EXPECT_FALSE(sleeper.wait(boost::chrono::milliseconds(0)));
    // A wait that times out lasts its whole time, to the part of a millisecond.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleeper.wait(boost::chrono::milliseconds(20)));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
    EXPECT_TRUE(sleeper.waitable());
    EXPECT_FALSE(sleeper.kill());
    EXPECT_TRUE(sleeper.waitable());
    EXPECT_EQ(sleeper.wait(boost::chrono::milliseconds(10000)), -1);
    EXPECT_FALSE(sleeper.waitable());

    Process quick = started(QStringLiteral("/bin/sh"), QStringLiteral("-c \"exit 7\""));
    EXPECT_EQ(quick.wait(boost::chrono::milliseconds(10000)), 7);
}

TEST(Process, KillThenWaitGivesMinusOne)
{
    Process sleeper = started(QStringLiteral("/bin/sleep"), QStringLiteral("30"));
    EXPECT_FALSE(sleeper.kill());
    EXPECT_EQ(sleeper.wait(), -1);
}

TEST(Process, EmptyObjectRefusesWaitAndKill)
{
    Process empty;
    EXPECT_FALSE(empty.waitable());
    EXPECT_EQ(empty.native_handle(), Process::invalidHandle);
    EXPECT_EQ(empty.wait(), -1);
    EXPECT_FALSE(empty.wait(boost::chrono::milliseconds(0)));
    const auto refused = empty.kill();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), Process::Error::Other);
    empty.detach();
}

TEST(Process, DestroyingOrAssigningOverARunningChildWaitsForIt)
{
    const auto start = std::chrono::steady_clock::now();
    {
        Process child = started(QStringLiteral("/bin/sleep"), QStringLiteral("0.2"));
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    const auto assigned = std::chrono::steady_clock::now();
    Process child = started(QStringLiteral("/bin/sleep"), QStringLiteral("0.2"));
    child = Process();
    EXPECT_GE(std::chrono::steady_clock::now() - assigned, 200ms);
    EXPECT_FALSE(child.waitable());
}

TEST(Process, MoveSwapAndDetach)
{
    Process first = started(QStringLiteral("/bin/sleep"), QStringLiteral("30"));
    const pid_t pid = first.native_handle();
    Process second(std::move(first));
    EXPECT_FALSE(first.waitable());
    EXPECT_EQ(second.native_handle(), pid);
    first.swap(second);
    EXPECT_EQ(first.native_handle(), pid);

    const auto start = std::chrono::steady_clock::now();
    first.detach();
    EXPECT_FALSE(first.waitable());
    EXPECT_EQ(::kill(pid, 0), 0) << "a detached child runs on";
    ::kill(pid, SIGKILL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(ProcessArguments, ArgumentsReachTheProgramAsAListWithoutAShell)
{
    const QString arguments = quoted(m_out) + QStringLiteral(" \"a b\" c;rm $(touch x) 'q' \"\"\"quoted\"\"\"");
    Process child = started(quoted(m_script), arguments);
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(written(), QStringList({"a b", "c;rm", "$(touch", "x)", "'q'", "\"quoted\""}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(ProcessArguments, EmptyArgumentsStartTheProgramAlone)
{
    Process child = started(m_script, QString());
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(written(), QStringList({"none"})) << "no empty argument follows the program";
}

TEST_F(ProcessArguments, CommandLineFormSplitsTheSameWay)
{
    auto result = Process::exec(quoted(m_script) + QLatin1Char(' ') + quoted(m_out) + QStringLiteral(" one \"two words\""));
    ASSERT_TRUE(result.isRight());
    EXPECT_EQ(result.right().wait(), 0);
    EXPECT_EQ(written(), QStringList({"one", "two words"}));
}

TEST_F(ProcessArguments, ListFormPassesEachArgumentAsItStands)
{
    auto result = Process::spawn({m_script, m_out, QStringLiteral("a \"b\" c; $(touch y)"), QString()});
    ASSERT_TRUE(result.isRight());
    EXPECT_EQ(result.right().wait(), 0);
    EXPECT_EQ(written(), QStringList({"a \"b\" c; $(touch y)", ""}));
    EXPECT_FALSE(QFile::exists(QStringLiteral("y")));
    EXPECT_TRUE(Process::spawn({}).isLeft());
}
