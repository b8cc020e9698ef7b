/*
 * Crashes forked child processes on purpose and checks what the crash handler leaves behind: a
 * UTF-16 log, a dump, an ini and the arguments of the program it starts. The child inside
 * EXPECT_EXIT calls prepareChild and then faults or calls TopLevelFilter itself; the parent learns
 * the outcome from the child's exit status and from the files. The ini lies beside the executable,
 * where other test processes use it too, so a file lock is held for the life of the fixture.
 * Further tests check name formatting, exception texts and version records without a crash.
 */
#include "commonui/CMiniVersion.h"
#include "commonui/MiniDumper.h"

#include "platform/ProcessFacts.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzLoggerClass.h"
#include "sysutil/sysutil.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (its header is not installed here).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
// Enables the counting helpers and the body of WriterAllocatesNothing; without it that test
// reports itself as skipped.
#define KVZ_CAN_COUNT_ALLOCATIONS 1
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <ucontext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Outside any namespace and not inlined, so the faults happen where the
// tests say.
__attribute__((noinline, no_sanitize("undefined"))) int divideForTheCrashReport(int divisor)
{
    // Volatile keeps the compiler from folding the division away, so a zero divisor reaches the
    // processor and raises SIGFPE.
    volatile int zero = divisor;
    return 1000 / zero;
}

// Address 16 lies in the unmapped first page; the log must show it as 0000000000000010. The read
// below uses 24, shown as 0000000000000018.
__attribute__((noinline)) void writeToLowAddressForTheCrashReport()
{
    // Not null, so the sanitizers let the store fault.
    *reinterpret_cast<volatile int*>(uintptr_t{16}) = 1;
}

__attribute__((noinline)) int readFromLowAddressForTheCrashReport()
{
    return *reinterpret_cast<volatile int*>(uintptr_t{24});
}

// Clang's check of an indirect call's target reads the target's code before
// the call, which would fault here instead of at the target.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
__attribute__((noinline)) void jumpToUnmappedCodeForTheCrashReport()
{
    // The call itself succeeds and the fault comes at the target, so the instruction pointer is
    // 64, where there are neither code bytes nor a module to report.
    reinterpret_cast<void (*)()>(uintptr_t{64})();
}

// The report reads the registers through a context that is not there: the
// handler faults while it writes the log.
__attribute__((noinline)) void reportThroughABrokenContext()
{
    // The report is about SIGFPE, but reading the context at address 64 raises SIGSEGV, so the two
    // signals can be told apart in the log.
    siginfo_t info{};
    EXCEPTION_POINTERS broken{SIGFPE, &info, reinterpret_cast<void*>(uintptr_t{64})};
    MiniDumper::TopLevelFilter(&broken);
}

namespace {

// The crash log as UTF-8; empty when it does not start with the UTF-16LE
// byte-order mark.
std::string readCrashLog(const fs::path& file)
{
    const std::string bytes = readFileBytes(file);
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
        return "";
    std::wstring text;
    // Joins the low and the high byte of each unit: B5 00 becomes U+00B5, which is C2 B5 in the
    // UTF-8 result. Without the casts to unsigned char, a byte from 80 up would be sign-extended
    // and spoil the high bits. An odd last byte is left out.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return platform::toUtf8(text);
}

std::vector<fs::path> filesEndingWith(const fs::path& folder, const std::string& suffix)
{
    std::vector<fs::path> found;
    // With the error code, a missing folder gives an empty result instead of an exception. The
    // order of the files found is unspecified.
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(entry.path());
    }
    return found;
}

// The started program runs apart from the crashed child, so its file may appear after EXPECT_EXIT
// has returned.
bool waitFor(const fs::path& file)
{
    return kvztest::eventually([&] { return fs::exists(file); });
}

fs::path executableFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Checks that the texts stand in the log in this order.
void expectInOrder(const std::string& log, const std::vector<std::string>& texts)
{
    // Moves past each match, so a text that stands only before the previous one counts as missing.
    size_t at = 0;
    for (const std::string& text : texts) {
        const size_t found = log.find(text, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << text << "\n" << log.substr(0, 4000);
        at = found + text.size();
    }
}

// A child process that sets up the logger and the profile, installs the
// handler and then faults; the report lands in this test's scratch folder.
class CrashReport : public ::testing::Test {
protected:
    // crashreport.ini goes beside the executable: crash tests running in
    // parallel processes take turns.
    CrashReport() : m_turn(::open((executableFolder() / "crashreport.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        // The fast style forks and carries on in place, so child and parent share one scratch
        // folder. The threadsafe style would run the executable again and build a second fixture,
        // with its own folder, which would then wait for the lock its parent holds.
        GTEST_FLAG_SET(death_test_style, "fast");
        // The lock belongs to the open file, which forked children share, and lasts until the last
        // descriptor is closed. O_CLOEXEC keeps the program started by the handler from holding it
        // on. If the open failed, the test runs without a lock.
        if (m_turn >= 0)
            flock(m_turn, LOCK_EX);
        fs::remove(ini());
        fs::remove(record());
    }
    ~CrashReport() override
    {
        // The files go before the lock does, so the next process in turn does not find this test's
        // ini.
        fs::remove(ini());
        fs::remove(record());
        if (m_turn >= 0)
            ::close(m_turn);
    }

    static fs::path ini() { return executableFolder() / "crashreport.ini"; }
    fs::path record() const { return scratch.path() / "arguments.txt"; }

    // Runs in the child before the fault.
    void prepareChild(const wchar_t* handler = L"record_arguments", const wchar_t* parameters = L"-silent \"two words\"")
    {
        // The order matters: the profile folder must be set before the values are written, and
        // values, environment and logger must be ready before the handler is installed, since the
        // tests fault right afterwards.
        platform::ProfileStore::setFolder(scratch.path());
        sysutil::WriteProfileInt(L"System\\HW Options", L"DumpType", 2);
        sysutil::WriteProfileStringW(L"System\\Path", L"CrashHandler", handler);
        sysutil::WriteProfileStringW(L"System\\Path", L"CrashHandler_Params", parameters);
        setenv("KVZ_RECORD_ARGUMENTS", record().c_str(), 1);
        kvzLoggerClass::initialize(scratch.wide(L"/logs").c_str(), 6);
        // This object is gone when the function returns, but the tests fault later and still
        // expect a report: the handler has to outlive the object that installed it.
        MiniDumper dumper;
    }

    // More than one log is a failure too, so a test that crashes twice has to clear the folder in
    // between. Answers an empty path when there is none.
    fs::path onlyCrashLog()
    {
        const auto logs = filesEndingWith(scratch.path() / "logs", ".txt");
        EXPECT_EQ(logs.size(), 1u);
        return logs.empty() ? fs::path() : logs.front();
    }

    ScratchFolder scratch;

private:
    int m_turn;
};

TEST(CrashReportNames, BaseNameCountsSecondsInTwoSecondSteps)
{
    const struct {
        int second;
        const char* expected;
    } cases[] = {{7, "scanner_03092014_140306"}, {6, "scanner_03092014_140306"}, {0, "scanner_03092014_140300"},
                 {59, "scanner_03092014_140358"}};
    // Odd seconds round down to even ones: 7 gives 06 and 59 gives 58. The date 2014, 3, 9 is
    // written as 03092014.
    for (const auto& c : cases) {
        char name[64];
        MiniDumper::FormatBaseName(name, sizeof name, "scanner", 2014, 3, 9, 14, 3, c.second);
        EXPECT_STREQ(name, c.expected);
    }
    EXPECT_STREQ(MiniDumper::DescribeException(0xC0000094), "an Integer Divide by Zero");
    EXPECT_STREQ(MiniDumper::DescribeException(0xC000008C), "a Array Bounds Exceeded");
    EXPECT_STREQ(MiniDumper::DescribeException(0x12345678), "an Unknown exception type");
}

TEST_F(CrashReport, IntegerDivisionWritesLogDumpIniAndStartsTheProgram)
{
    EXPECT_EXIT(
        {
            prepareChild();
            divideForTheCrashReport(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");

    const fs::path log = onlyCrashLog();
    const std::string base = log.stem().string();
    EXPECT_TRUE(std::regex_match(base, std::regex("test_commonui_[0-9]{8}_[0-9]{5}[02468]"))) << base;
    const std::string text = readCrashLog(log);
    ASSERT_FALSE(text.empty()) << "no byte-order mark";
    EXPECT_EQ(text.rfind("test_commonui caused an Integer Divide by Zero (0xc0000094) \r\nin module test_commonui at ", 0), 0u)
        << text.substr(0, 200);

    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    unsigned long long totalKb = 0;
    meminfo >> label >> totalKb;
    // The first line of meminfo is the total in kB. Megabytes are rounded up: 1024 kB give 1, 1025
    // kB give 2.
    const std::string physical = std::to_string((totalKb * 1024 + 1048575) / 1048576) + " MBytes physical memory.\r\n";

    expectInOrder(text, {"Process start time: ", "Process end time: ", "Process run time: ", " 10ths of a \xC2\xB5s.\r\n",
                         " milliseconds.\r\n\r\n", "Error occurred at ", ", run by ", "Operating system:  Linux ",
                         " processor(s), type 8664.\r\n\r\n", "System Memory Details.\r\n", physical,
                         "Process Memory Details.\r\n", " MBytes Private Memory Usage.\r\n", "\r\nContext:\r\nRDI:    0x",
                         "EFlags: 0x", "\r\nBytes at CS:RIP:\r\n", "\r\n\r\nStack:\r\n0x", "Module 1\r\n",
                         "Version Information:\r\n", "   Company:    Kestrava Medical\r\n",
                         "\r\n===== [end of " + base + ".log] =====\r\n"});
    EXPECT_EQ(text.find("access violation"), std::string::npos);
    // The system's libraries carry a versioned soname: the module is the file
    // behind it.
    EXPECT_NE(text.find("/libutility.so.1.0.0\r\n"), std::string::npos) << "every module is listed";

    // The dump is the memory dumper's report, of the profile's dump type.
    const std::string dump = readFileBytes(log.parent_path() / (base + ".dmp"));
    EXPECT_NE(dump.find("dump type: 2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("signal: 8 (SIGFPE)"), std::string::npos) << dump;

    // The ini numbers its files without gaps; without an action log the
    // system logs start at File003.
    const std::string folder = log.parent_path().string() + "/";
    const std::string iniText = readFileBytes(ini());
    EXPECT_EQ(iniText.rfind("[RegistryToAdd]\r\nRegistry001=HKCU\\Software\\Kestrava,Registry Tree\r\n", 0), 0u) << iniText;
    expectInOrder(iniText, {"[FilesToAdd]\r\n", "File001=" + folder + base + ".dmp,Crash Dump,DMP File\r\n",
                            "File002=" + folder + base + ".txt,Crash Log,Text Document\r\n", "File003=" + folder,
                            ".log,System Log,Text Document\r\n", "[ZipFileName]\r\nZip=" + folder + base + ".zip\r\n"});

    // The program gets the parameters first, then the executable's name.
    ASSERT_TRUE(waitFor(record()));
    // The quotes group "two words" into one argument and are not passed on; the record holds one
    // argument to a line.
    EXPECT_EQ(readFileBytes(record()), "-silent\ntwo words\ntest_commonui\n");
}

// The pause gives the two XML files different modification times, so that newer.xml is the latest.
// They are written after prepareChild, hence the second MiniDumper before the fault.
TEST_F(CrashReport, ActionLogIsTheLatestXmlOfTheFolder)
{
    EXPECT_EXIT(
        {
            prepareChild();
            std::wstring folder;
            kvzLogger::getCurrentDirectory(folder);
            std::ofstream(platform::toUtf8(folder) + "older.xml") << "<a/>";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ofstream(platform::toUtf8(folder) + "newer.xml") << "<a/>";
            std::ofstream(platform::toUtf8(folder) + "extra.log") << "x";
            MiniDumper dumper; // reads the folder again
            writeToLowAddressForTheCrashReport();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const fs::path log = onlyCrashLog();
    const std::string folder = log.parent_path().string() + "/";
    const std::string iniText = readFileBytes(ini());
    // The action log takes number 003, which moves the system logs on to 004; without one they
    // start at 003.
    EXPECT_NE(iniText.find("File003=" + folder + "newer.xml,Action Log,Text Document\r\nFile004="), std::string::npos)
        << iniText;
    EXPECT_NE(iniText.find(folder + "extra.log,System Log"), std::string::npos) << iniText;
    EXPECT_EQ(iniText.find("older.xml"), std::string::npos);
}

TEST_F(CrashReport, AccessViolationsSayWhetherTheyReadOrWrote)
{
    EXPECT_EXIT(
        {
            prepareChild();
            writeToLowAddressForTheCrashReport();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    fs::path log = onlyCrashLog();
    std::string text = readCrashLog(log);
    EXPECT_NE(text.find("caused an Access Violation (0xc0000005) "), std::string::npos);
    EXPECT_NE(text.find("\r\nWrite to location 0000000000000010 caused an access violation.\r\n\r\n"), std::string::npos)
        << text.substr(0, 1000);
    // onlyCrashLog accepts a single log, so the first crash's files must go before the second.
    fs::remove_all(scratch.path() / "logs");

    EXPECT_EXIT(
        {
            prepareChild();
            readFromLowAddressForTheCrashReport();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    text = readCrashLog(onlyCrashLog());
    EXPECT_NE(text.find("\r\nRead from location 0000000000000018 caused an access violation.\r\n"), std::string::npos)
        << text.substr(0, 1000);
}

TEST_F(CrashReport, UnreadableCodeBytesPrintQuestionMarks)
{
    EXPECT_EXIT(
        {
            prepareChild();
            jumpToUnmappedCodeForTheCrashReport();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readCrashLog(onlyCrashLog());
    EXPECT_NE(text.find("in module Unknown at "), std::string::npos) << text.substr(0, 300);
    std::string unreadable = "\r\nBytes at CS:RIP:\r\n";
    // One mark for each of the 16 bytes that would be shown; the report has to go on to the stack
    // after them.
    for (int i = 0; i < 16; ++i)
        unreadable += "?? ";
    EXPECT_NE(text.find(unreadable + "\r\n\r\nStack:\r\n"), std::string::npos);
}

TEST_F(CrashReport, ProfileCannotStartAnythingButAPlainFileName)
{
    // The path leads back to the recorder: only the check keeps it from running.
    EXPECT_EXIT(
        {
            prepareChild(L"../bin/record_arguments", L"");
            divideForTheCrashReport(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    EXPECT_TRUE(fs::exists(ini())) << "the report itself is still complete";
    // That nothing started cannot be waited for, so the program gets this long to show itself
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(record()));
}

// The child forks a tracer for itself and faults once the kernel reports it as attached. If
// attaching fails, the child leaves with code 3 and the test fails, rather than passing without a
// tracer.
TEST_F(CrashReport, WithATracerNoIniIsWrittenAndNoProgramStarts)
{
    EXPECT_EXIT(
        {
            const pid_t traced = getpid();
            const pid_t tracer = fork();
            if (tracer == 0) {
                // Follows the traced process, passing every signal on.
                if (ptrace(PTRACE_SEIZE, traced, nullptr, nullptr) != 0)
                    _exit(1);
                // Hands each stop's signal back to the traced process, so SIGFPE still reaches the
                // handler and then kills the process. The loop ends when the wait reports an exit
                // or a death instead of a stop.
                for (int status = 0; waitpid(traced, &status, __WALL) == traced && WIFSTOPPED(status);)
                    ptrace(PTRACE_CONT, traced, nullptr, reinterpret_cast<void*>(uintptr_t(WSTOPSIG(status))));
                _exit(0);
            }
            if (!kvztest::eventually([] { return platform::tracerPid() != 0; }))
                _exit(3);
            prepareChild();
            divideForTheCrashReport(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const fs::path log = onlyCrashLog();
    EXPECT_FALSE(readCrashLog(log).empty());
    EXPECT_TRUE(fs::exists(log.parent_path() / (log.stem().string() + ".dmp")));
    EXPECT_FALSE(fs::exists(ini()));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record()));
}

// Both direct calls answer 0, so the return value cannot tell them apart. The first report's log
// is deleted in between: a log found at the end would come from the second call or from the real
// division.
TEST_F(CrashReport, SecondFaultFindsTheHandlerSpent)
{
    EXPECT_EXIT(
        {
            prepareChild(L"missing_program");
            EXCEPTION_POINTERS nothing{};
            // No program to start: the first report answers 0 as well.
            if (MiniDumper::TopLevelFilter(&nothing) != 0)
                _exit(2);
            for (const fs::path& file : filesEndingWith(scratch.path() / "logs", ".txt"))
                fs::remove(file);
            if (MiniDumper::TopLevelFilter(&nothing) != 0)
                _exit(3);
            divideForTheCrashReport(0);
        },
        ::testing::KilledBySignal(SIGFPE), "");
    EXPECT_TRUE(filesEndingWith(scratch.path() / "logs", ".txt").empty());
    // Only the logs were deleted, so the first report's dump is still there, and it must be the
    // only one.
    EXPECT_EQ(filesEndingWith(scratch.path() / "logs", ".dmp").size(), 1u);
}

TEST_F(CrashReport, AFaultInsideTheHandlerStillLeavesTheReportSoFar)
{
    EXPECT_EXIT(
        {
            prepareChild();
            reportThroughABrokenContext();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readCrashLog(onlyCrashLog());
    // Signal 11 is the handler's own SIGSEGV, not the SIGFPE it was asked to report. The dump
    // follows the log, so it is absent here.
    EXPECT_NE(text.find("===== [report cut short by signal 11] ====="), std::string::npos) << text.substr(0, 1000);
    EXPECT_TRUE(filesEndingWith(scratch.path() / "logs", ".dmp").empty()) << "nothing after the log";
}

#if defined(KVZ_CAN_COUNT_ALLOCATIONS)
// The hooks see allocations of the whole process, from any thread, so both variables are atomic;
// the flag limits the count to the report itself.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};

void countAllocation(const volatile void*, size_t)
{
    if (g_counting)
        ++g_allocations;
}

void ignoreFree(const volatile void*) {}

// Runs the whole report on this thread's own context; answers 0 when it
// started the program without a single allocation.
int reportCountingAllocations()
{
    // A real context, so the report has valid registers, code and stack to read.
    ucontext_t context{};
    getcontext(&context);
    siginfo_t info{};
    EXCEPTION_POINTERS exception{SIGSEGV, &info, &context};
    g_counting = true;
    const int started = MiniDumper::TopLevelFilter(&exception);
    g_counting = false;
    // Becomes an exit code, of which the parent sees eight bits: 256 allocations would look like
    // 0, hence the cap at 100. 101 means that the filter did not report a started program.
    return started == 1 ? std::min(g_allocations.load(), 100) : 101;
}
#endif

TEST_F(CrashReport, WriterAllocatesNothing)
{
#if defined(KVZ_CAN_COUNT_ALLOCATIONS)
    // The hooks go in after prepareChild, whose own allocations are allowed. _exit passes the
    // count on without running exit handlers.
    EXPECT_EXIT(
        {
            prepareChild();
            __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
            _exit(reportCountingAllocations());
        },
        ::testing::ExitedWithCode(0), "");
    // A count of 0 is not enough: the program must have run and the log must be readable.
    ASSERT_TRUE(waitFor(record()));
    EXPECT_FALSE(readCrashLog(onlyCrashLog()).empty());
#else
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#endif
}

TEST(MiniVersionTest, ReadsTheEmbeddedRecordAndStrings)
{
    const fs::path library = executableFolder().parent_path() / "lib" / "libutility.so";
    CMiniVersion version(library.c_str());
    uint16_t a = 0, b = 0, c = 0, d = 0;
    version.GetFileVersion(a, b, c, d);
    CMiniVersion::FixedInfo fixed;
    EXPECT_EQ(version.GetFixedInfo(fixed), 1);
    // The upper half holds the first number and the lower half the second: 1 and 2 would give
    // 0x00010002.
    EXPECT_EQ(fixed.fileVersionMS, uint32_t{a} << 16 | b);

    CMiniVersion self("/proc/self/exe");
    // Room for seven characters and the terminator. A longer name is cut and still answers 1,
    // while a null buffer answers 0 whatever size is given.
    char company[8];
    EXPECT_EQ(self.GetCompanyName(company, sizeof company), 1);
    EXPECT_STREQ(company, "Kestrav"); // cut to the buffer
    EXPECT_EQ(self.GetCompanyName(nullptr, 8), 0);

    // A null path must make Init and the later query answer 0 instead of failing hard.
    CMiniVersion none(nullptr);
    EXPECT_EQ(none.Init(), 0);
    EXPECT_EQ(none.GetFixedInfo(fixed), 0);
}

} // namespace
