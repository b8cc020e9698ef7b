#include "LogTestSupport.h"

#include "sysutil/kvzLogRepository.h"
#include "sysutil/kvzLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace kvzLogger;
namespace fs = std::filesystem;

namespace {

void logAt(const char* file, LogType level, const wchar_t* message)
{
    kvzLogHelper(file, "T::f", 1, level, 0)(L"%s", message);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void setModified(const fs::path& path, time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

time_t utcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return timegm(&parts);
}

// The exit status of xmllint --noout on path; -1 when it cannot be run.
int xmllint(const fs::path& path)
{
    const std::string file = path.string();
    char* argv[] = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"), const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char kFilters[] = R"(<?xml version="1.0"?>
<logconfig>
  <filefilter source="display\*" level="LOG_DEBUG" file="null"/>
  <filefilter source="Display\CDisplay.cpp" level="LOG_DEBUG" file="debug.log"/>
  <filefilter source="*" level="LOG_TRACE" file="NULL"/>
  <group>
    <filefilter source="x\y.cpp" level="LOG_INFO|log_warn" file="both.log"/>
  </group>
  <filefilter source="x\z.cpp" level="" file="never.log"/>
  <filefilter source="x\e.cpp" level="LOG_INFO" file=""/>
  <filefilter source="x\up.cpp" level="LOG_INFO" file="../escaped.log"/>
  <filefilter source="*" level="LOG_ACTION" file="actions.xml"/>
</logconfig>
)";

class LogRepositoryTest : public ::testing::Test {
protected:
    fs::path session(const char* day, const char* number = "001") const
    {
        return logs->folder().path() / "logs/2014-03" / day / (std::string("Session ") + number);
    }

    ManualClock clock;
    std::unique_ptr<LoggerSession> logs = std::make_unique<LoggerSession>();
};

TEST_F(LogRepositoryTest, SessionsTakeTheNextNumberOrAnEmptyFolder)
{
    logs->stop();
    const fs::path base = logs->folder().path() / "logs";
    EXPECT_TRUE(fs::is_regular_file(session("07") / "events.log"));
    EXPECT_TRUE(fs::is_regular_file(session("07") / "errors.log"));

    fs::create_directories(base / "2014-03/07/Session 002");
    fs::create_directories(base / "2014-03/07/Session 003");
    std::ofstream(base / "2014-03/07/Session 003/keep") << "x";
    std::wstring folder;
    kvzLoggerClass::initialize(logs->base().c_str(), 6);
    getCurrentDirectory(folder);
    kvzLoggerClass::initialize(logs->base().c_str(), 6);
    std::wstring next;
    getCurrentDirectory(next);
    kvzLoggerClass::terminate();
    EXPECT_EQ(folder, logs->base() + L"/2014-03/07/Session 002/");
    EXPECT_EQ(next, logs->base() + L"/2014-03/07/Session 004/");
}

TEST(LogStandardStreamsTest, GoToTheSessionFilesAndComeBack)
{
    ManualClock clock;
    struct stat before {};
    fstat(STDOUT_FILENO, &before);
    LoggerSession logs;
    std::printf("printed %d\n", 1);
    std::fprintf(stderr, "complained %d\n", 2);
    logAt("x/y.cpp", LOG_ERROR, L"an error line with %s in it");
    logs.stop();
    struct stat after {};
    fstat(STDOUT_FILENO, &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_dev, after.st_dev);

    const fs::path folder = logs.folder().path() / "logs/2014-03/07/Session 001";
    const std::string events = readFile(folder / "events.log");
    EXPECT_TRUE(contains(events, "printed 1\n"));
    EXPECT_TRUE(contains(events, "13:05:09.042|LOG_ERROR|x/y.cpp.f[1]|an error line with %s in it\n"));
    EXPECT_FALSE(contains(events, "\r\n"));
    EXPECT_EQ(readFile(folder / "errors.log"), "complained 2\n");
}

TEST(LogStandardStreamsTest, FolderThatCannotBeMadeLosesLinesButNotTheOutput)
{
    ManualClock clock;
    ScratchFolder scratch;
    const std::wstring blocker = scratch.write("blocker", "a file where the base folder should be");
    struct stat before {};
    fstat(STDOUT_FILENO, &before);
    kvzLoggerClass::initialize(blocker.c_str(), 6);
    const bool running = kvzLoggerClass::initialize(blocker.c_str(), 6);
    logAt("x/y.cpp", LOG_ERROR, L"lost");
    kvzLoggerClass::terminate();
    struct stat after {};
    fstat(STDOUT_FILENO, &after);
    EXPECT_TRUE(running);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(readFile(scratch.path() / "blocker"), "a file where the base folder should be");
}

TEST_F(LogRepositoryTest, FiltersSendDropOrKeepLines)
{
    const std::wstring filterFile = logs->folder().write("filters.xml", kFilters);
    kvzLoggerClass::loadFilters(filterFile.c_str());
    logAt("src/display/CDisplay.cpp", LOG_DEBUG, L"exact debug");
    logAt("src/display/Other.cpp", LOG_DEBUG, L"wildcard debug");
    logAt("src/display/Other.cpp", LOG_INFO, L"display info");
    logAt("a/b.cpp", LOG_TRACE, L"any trace");
    logAt("x/y.cpp", LOG_INFO, L"both info");
    logAt("x/y.cpp", LOG_WARN, L"both warn");
    logAt("x/y.cpp", LOG_ERROR, L"y error");
    logAt("x/z.cpp", LOG_INFO, L"z info");
    logAt("x/e.cpp", LOG_INFO, L"empty target");
    logAt("x/up.cpp", LOG_INFO, L"climbing target");
    logs->stop();

    const std::string events = readFile(session("07") / "events.log");
    EXPECT_EQ(readFile(session("07") / "debug.log"), "13:05:09.042|LOG_DEBUG|display/cdisplay.cpp.f[1]|exact debug\n");
    EXPECT_FALSE(contains(events, "wildcard debug"));
    EXPECT_TRUE(contains(events, "display info"));
    EXPECT_FALSE(contains(events, "any trace"));
    EXPECT_EQ(readFile(session("07") / "both.log"),
              "13:05:09.042|LOG_INFO|x/y.cpp.f[1]|both info\n13:05:09.042|LOG_WARN|x/y.cpp.f[1]|both warn\n");
    EXPECT_TRUE(contains(events, "y error"));
    EXPECT_TRUE(contains(events, "z info"));
    EXPECT_FALSE(fs::exists(session("07") / "never.log"));
    EXPECT_FALSE(contains(events, "empty target"));
    EXPECT_FALSE(contains(events, "climbing target"));
    EXPECT_FALSE(fs::exists(session("07").parent_path() / "escaped.log"));
}

TEST_F(LogRepositoryTest, FilterFileProblemsAreLogged)
{
    const std::wstring empty = logs->folder().write("empty.xml", "<logconfig><other/></logconfig>");
    kvzLoggerClass::loadFilters(empty.c_str());
    kvzLoggerClass::loadFilters(logs->folder().wide(L"/missing.xml").c_str());
    logs->stop();
    const std::string events = readFile(session("07") / "events.log");
    EXPECT_TRUE(contains(events, "|LOG_WARN|sysutil/kvzlogrepository.cpp.loadFilters["));
    EXPECT_TRUE(contains(events, "]|loadFilters - Could not find any file filters\n"));
    EXPECT_TRUE(contains(events, "]|loadFilters - Could not open filter file\n"));
}

TEST_F(LogRepositoryTest, ActionLogIsWellFormedXml)
{
    const std::wstring filterFile = logs->folder().write("filters.xml", kFilters);
    kvzLoggerClass::loadFilters(filterFile.c_str());
    logAction(L"Zone & \"quotes\"", L"<id>", 2, 5);
    logKeyboard(27);
    logKeyboard('&');
    logKeyboard(0x1F600);
    logMouse(512, 10, 20);
    logs->stop();

    const std::string xml = readFile(session("07") / "actions.xml");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" ?>\n<action_log res_width=\"", 0), 0u);
    EXPECT_EQ(xml.substr(xml.size() - 14), "</action_log>\n");
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n'), 2 + 5 + 1);
    EXPECT_FALSE(contains(readFile(session("07") / "events.log"), "<keyboard"));
    const int lint = xmllint(session("07") / "actions.xml");
    if (lint < 0)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << xml;
}

TEST_F(LogRepositoryTest, DateChangeMovesEveryFileToTheNewDay)
{
    const std::wstring filterFile = logs->folder().write("filters.xml", kFilters);
    kvzLoggerClass::loadFilters(filterFile.c_str());
    clock.local = SYSTEMTIME{2014, 3, 5, 7, 23, 59, 59, 900};
    logAt("a/b.cpp", LOG_INFO, L"before midnight");
    logAction(L"t", L"before", 1, 0);
    clock.local = SYSTEMTIME{2014, 3, 6, 8, 0, 0, 1, 100};
    logAt("a/b.cpp", LOG_INFO, L"after midnight");
    logAction(L"t", L"after", 1, 0);
    logs->stop();

    const std::string detected = "00:00:01.100|Date change detected, log continues on 03/08/2014 (MM/DD/YYYY)...\n";
    const std::string occurred = "00:00:01.100|Date change occurred, log continued from 03/07/2014 (MM/DD/YYYY)...\n";
    const std::string oldEvents = readFile(session("07") / "events.log");
    EXPECT_TRUE(contains(oldEvents, "before midnight\n" + detected));
    EXPECT_FALSE(contains(oldEvents, "after midnight"));
    EXPECT_EQ(readFile(session("07") / "errors.log"), detected);
    const std::string newEvents = readFile(session("08") / "events.log");
    EXPECT_EQ(newEvents.rfind(occurred + "00:00:01.100|LOG_INFO|a/b.cpp.f[1]|after midnight\n", 0), 0u);
    EXPECT_EQ(readFile(session("08") / "errors.log"), occurred);

    const std::string oldActions = readFile(session("07") / "actions.xml");
    const std::string newActions = readFile(session("08") / "actions.xml");
    EXPECT_TRUE(contains(oldActions, "id=\"before\"/>\n</action_log>\n"));
    EXPECT_TRUE(contains(newActions, "<action_log"));
    EXPECT_TRUE(contains(newActions, "id=\"after\"/>\n</action_log>\n"));
}

TEST(LogRepositoryThreadsTest, LinesOfManyThreadsStayWholeAcrossTheDateSwitch)
{
    std::atomic<int> reads{0};
    LogClock::setSource({[&reads] {
                             const bool nextDay = reads.fetch_add(1) > 400;
                             return SYSTEMTIME{2014, 3, 5, static_cast<uint16_t>(nextDay ? 8 : 7), 23, 0, 0, 0};
                         },
                         [] { return SYSTEMTIME{2014, 3, 5, 7, 12, 0, 0, 0}; }, {}});
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    {
        LoggerSession logs;
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t) {
            workers.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    kvzLogHelper("w/worker.cpp", "run", t, LOG_INFO, 0)(L"line %d of worker %d", i, t);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        logs.stop();
        LogClock::reset();

        const std::regex whole(R"(23:00:00\.000\|LOG_INFO\|w/worker\.cpp\.run\[\d\]\|line \d+ of worker \d)");
        int count = 0;
        for (const char* day : {"07", "08"}) {
            std::istringstream in(readFile(logs.folder().path() / "logs/2014-03" / day / "Session 001/events.log"));
            for (std::string line; std::getline(in, line);) {
                if (line.find("worker.cpp") == std::string::npos)
                    continue;
                EXPECT_TRUE(std::regex_match(line, whole)) << line;
                ++count;
            }
        }
        EXPECT_EQ(count, kThreads * kLines);
    }
}

TEST(LogPurgeTest, CutoffGoesBackWholeMonthsToTheFirstDay)
{
    const struct {
        SYSTEMTIME now;
        int months;
        int year;
        int month;
    } cases[] = {
        {{2014, 8, 5, 15, 10, 0, 0, 0}, 6, 2014, 2},
        {{2014, 8, 5, 15, 10, 0, 0, 0}, 12, 2013, 8},
        {{2014, 3, 5, 15, 10, 0, 0, 0}, 8, 2013, 7},
        {{2014, 3, 5, 15, 10, 0, 0, 0}, 3, 2013, 12},
        {{2014, 3, 5, 15, 10, 0, 0, 0}, 27, 2011, 12},
        {{2014, 3, 5, 15, 10, 0, 0, 0}, 0, 2014, 3},
    };
    for (const auto& c : cases) {
        const SYSTEMTIME cutoff = kvzLogRepository::purgeCutoff(c.now, c.months);
        EXPECT_EQ(cutoff.wYear, c.year) << c.months;
        EXPECT_EQ(cutoff.wMonth, c.month) << c.months;
        EXPECT_EQ(cutoff.wDay, 1);
        EXPECT_EQ(cutoff.wHour + cutoff.wMinute + cutoff.wSecond + cutoff.wMilliseconds, 0);
    }
}

TEST(LogPurgeTest, OnlyMonthFoldersOlderThanTheCutoffGo)
{
    ManualClock clock;
    clock.utc = SYSTEMTIME{2014, 8, 5, 15, 10, 0, 0, 0};
    ScratchFolder scratch;
    const fs::path base = scratch.path() / "logs";
    const struct {
        const char* name;
        time_t modified;
        bool kept;
    } folders[] = {
        {"2014-01", utcSeconds(2014, 1, 31, 23, 59, 59), false},
        {"2013-07", utcSeconds(2013, 7, 2), false},
        {"2014-02", utcSeconds(2014, 2, 1), true},
        {"2099-12", utcSeconds(2014, 8, 1), true},
        {"notes", utcSeconds(2000, 1, 1), true},
        {"2014-1", utcSeconds(2000, 1, 1), true},
        {"201x-01", utcSeconds(2000, 1, 1), true},
    };
    for (const auto& f : folders) {
        fs::create_directories(base / f.name / "01");
        setModified(base / f.name, f.modified);
    }
    std::ofstream(base / "2000-01") << "a file, not a folder";
    setModified(base / "2000-01", utcSeconds(2000, 1, 1));

    kvzLoggerClass::initialize((scratch.wide(L"/logs/")).c_str(), 6);
    kvzLoggerClass::terminate();

    for (const auto& f : folders)
        EXPECT_EQ(fs::exists(base / f.name), f.kept) << f.name;
    EXPECT_TRUE(fs::exists(base / "2000-01"));
    EXPECT_TRUE(fs::exists(base / "2014-03/07/Session 001/events.log"));
}

} // namespace
