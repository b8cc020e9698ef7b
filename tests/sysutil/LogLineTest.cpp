#include "LogTestSupport.h"

#include "foundation/HiResTimer.h"
#include "sysutil/LogInput.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzLoggerClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace kvzLogger;

namespace {

// Every line a call produces, seen through a consumer of our own.
class LogLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = std::make_unique<LoggerSession>();
        kvzLoggerClass::registerLogConsumer(&recorder);
        recorder.lines.clear();
    }
    void TearDown() override
    {
        kvzLoggerClass::deregisterLogConsumer(&recorder);
        session.reset();
    }
    std::wstring only()
    {
        session->stop();
        EXPECT_EQ(recorder.lines.size(), 2u); // the line and the closing banner
        return recorder.lines.empty() ? std::wstring() : recorder.lines.front();
    }

    ManualClock clock;
    RecordingConsumer recorder;
    std::unique_ptr<LoggerSession> session;
};

TEST(LogSourceTest, RecordKeepsTheLastFolderAndTheFile)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\a\\b\\c.cpp", "b\\c.cpp"},
        {"b\\c.cpp", "b\\c.cpp"},
        {"c.cpp", "c.cpp"},
        {"/work/src/display/CDisplay.cpp", "display/CDisplay.cpp"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(kvzLogHelper(c.path, "f", 1, LOG_INFO, 0).sourceFile(), c.expected) << c.path;
}

TEST(LogSourceTest, NamesAreLowerCasedAndGeneralizeToTheirFolder)
{
    const LogInput input("Display\\CDisplay.cpp", LOG_DEBUG);
    EXPECT_STREQ(input.GetName(), "display/cdisplay.cpp");
    EXPECT_STREQ(input.GeneralizeProject().GetName(), "display/*");
    EXPECT_EQ(input.GeneralizeProject().GetType(), LOG_DEBUG);
    EXPECT_STREQ(LogInput("*", LOG_INFO).GeneralizeProject().GetName(), "*/*");
}

TEST(LogSourceTest, OrderIsByTypeThenByNameIgnoringCase)
{
    const LogInput upper(std::string("A/B.cpp"), LOG_WARN);
    const LogInput lower("a/b.cpp", LOG_WARN);
    EXPECT_FALSE(upper < lower);
    EXPECT_FALSE(lower < upper);
    EXPECT_TRUE(LogInput("zzz", LOG_ERROR) < LogInput("aaa", LOG_WARN));
    EXPECT_FALSE(LogInput("aaa", LOG_WARN) < LogInput("zzz", LOG_ERROR));
}

TEST(LoggerLifetimeTest, CallsOutsideTheSessionAreDropped)
{
    RecordingConsumer recorder;
    kvzLoggerClass::registerLogConsumer(&recorder); // no logger: nothing
    kvzLogHelper(__FILE__, __func__, __LINE__, LOG_ERROR, 0)(L"dropped %d", 1);
    logAction(L"t", L"i", 1, 0);
    logKeyboard(65);
    logMouse(512, 1, 2);
    kvzLoggerClass::loadFilters(L"/nonexistent.xml");
    std::wstring folder = L"unchanged";
    EXPECT_FALSE(getCurrentDirectory(folder));
    EXPECT_EQ(folder, L"unchanged");
    wchar_t buffer[4] = L"abc";
    EXPECT_FALSE(getCurrentDirectory(buffer, 4));
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(recorder.filterPaths.empty());
}

TEST_F(LogLineTest, LineHasTimeLevelSourceFunctionLineExtraAndMessage)
{
    kvzLogHelper("C:\\work\\src\\display\\CDisplay.cpp", "CDisplay::Draw", 42, LOG_WARN, 7)(L"value %d %s %S", 5,
                                                                                             L"wide", "narrow");
    EXPECT_EQ(only(), L"13:05:09.042|LOG_WARN|display/cdisplay.cpp.Draw[42]<7>|value 5 wide narrow\n");
}

TEST_F(LogLineTest, FunctionIsCutAfterItsLastColonAndLeftOutWhenEmpty)
{
    const struct {
        const char* function;
        const wchar_t* expected;
    } cases[] = {
        {"a::b::c", L"13:05:09.042|LOG_INFO|x/y.cpp.c[-3]|m\n"},
        {"", L"13:05:09.042|LOG_INFO|x/y.cpp[-3]|m\n"},
        {"plain", L"13:05:09.042|LOG_INFO|x/y.cpp.plain[-3]|m\n"},
    };
    for (const auto& c : cases)
        kvzLogHelper("x/y.cpp", c.function, -3, LOG_INFO, 0)(L"m");
    session->stop();
    ASSERT_GE(recorder.lines.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(recorder.lines[i], cases[i].expected);
}

TEST_F(LogLineTest, LevelWithoutNameIsLoggedWithAnEmptyName)
{
    kvzLogHelper("x/y.cpp", "f", 1, static_cast<LogType>(12), 0)(L"m");
    EXPECT_EQ(only(), L"13:05:09.042||x/y.cpp.f[1]|m\n");
}

TEST_F(LogLineTest, LongMessageIsCutTo2047Characters)
{
    const std::wstring message(3000, L'x');
    kvzLogHelper("x/y.cpp", "", 1, LOG_INFO, 0)(L"%s", message.c_str());
    const std::wstring line = only();
    EXPECT_EQ(line, L"13:05:09.042|LOG_INFO|x/y.cpp[1]|" + std::wstring(2047, L'x') + L"\n");
}

TEST_F(LogLineTest, ActionLevelLinesAreTheBareFormat)
{
    kvzLogHelper("x/y.cpp", "f", 1, LOG_ACTION, 3)(L"<raw %s %d/>");
    EXPECT_EQ(only(), L"<raw %s %d/>\n");
}

TEST_F(LogLineTest, TimerLineEndsWithTheLastInterval)
{
    static int64_t counter = 0;
    HiResTimer timer([] { return counter; }, 1000);
    counter = 0;
    timer.start();
    counter = 1500;
    timer.end();
    kvzLogHelper("x/y.cpp", "f", 1, LOG_DEBUG, 0)(timer, L"took %d", 3);
    EXPECT_EQ(only(), L"13:05:09.042|LOG_TIMER|x/y.cpp.f[1]|took 3 -- Duration: 1500(ms)\n");
}

TEST_F(LogLineTest, StatisticsLinesCarryTheChosenCounters)
{
    kvzLogHelper("x/y.cpp", "f", 1, LOG_INFO, 0)(MEMSTATS_WORKING_SET, L"ws");
    kvzLogHelper("x/y.cpp", "f", 1, LOG_INFO, 0)(static_cast<ModifierStats>(5), L"all");
    kvzLogHelper("x/y.cpp", "f", 1, LOG_STATS, 0)(L"plain");
    session->stop();
    ASSERT_GE(recorder.lines.size(), 3u);
    const std::wstring& ws = recorder.lines[0];
    EXPECT_EQ(ws.rfind(L"13:05:09.042|LOG_STATS|x/y.cpp.f[1]|ws\n\tWorking Set Size:\t\t\t", 0), 0u);
    EXPECT_EQ(ws.substr(ws.size() - 4), L"MB\n\n");
    EXPECT_EQ(std::count(ws.begin(), ws.end(), L'\n'), 3);
    for (const std::wstring& full : {recorder.lines[1], recorder.lines[2]}) {
        EXPECT_EQ(std::count(full.begin(), full.end(), L'\n'), 12) << full;
        EXPECT_NE(full.find(L"\n\tPage Fault Count:\t\t\t"), std::wstring::npos);
        EXPECT_NE(full.find(L"\n\tPrivate Usage:\t\t\t\t"), std::wstring::npos);
        EXPECT_EQ(full.substr(full.size() - 4), L"MB\n\n");
    }
}

TEST_F(LogLineTest, RecordsHaveTheirAttributesInOrder)
{
    clock.utc = SYSTEMTIME{2014, 3, 5, 7, 12, 5, 9, 42};
    logAction(L"Zone", L"Freeze", 1, 0);
    clock.tick += 1234;
    logAction(L"Zone", L"Gain", 3, -2);
    logKeyboard(65);
    logMouse(513, -4, 9);
    logMouse(999, 0, 0);
    session->stop();
    ASSERT_GE(recorder.lines.size(), 5u);
    const std::wstring stamp = L"timestamp=\"2014-03-07 12:05:09.0042\"";
    EXPECT_EQ(recorder.lines[0], L"\t<action   delay=\"     0\" " + stamp + L" type=\"Zone\" id=\"Freeze\"/>\n");
    EXPECT_EQ(recorder.lines[1],
              L"\t<action   delay=\"  1234\" " + stamp + L" type=\"Zone\" id=\"Gain\" count=\"3\" param=\"-2\"/>\n");
    EXPECT_EQ(recorder.lines[2], L"\t<keyboard delay=\"     0\" " + stamp + L" key=\"65\" character=\"A\"/>\n");
    EXPECT_EQ(recorder.lines[3],
              L"\t<mouse    delay=\"     0\" " + stamp + L" id=\"513\" cursor_x=\"-4\" cursor_y=\"9\" name=\"Left Down\"/>\n");
    EXPECT_EQ(recorder.lines[4],
              L"\t<mouse    delay=\"     0\" " + stamp + L" id=\"999\" cursor_x=\"0\" cursor_y=\"0\" name=\"\"/>\n");
}

TEST_F(LogLineTest, RecordValuesAreEscaped)
{
    logAction(L"a\"<&>'", L"tab\there", 1, 0);
    logKeyboard(0);
    logKeyboard('<');
    session->stop();
    ASSERT_GE(recorder.lines.size(), 3u);
    EXPECT_NE(recorder.lines[0].find(L"type=\"a&quot;&lt;&amp;&gt;'\" id=\"tab&#9;here\""), std::wstring::npos);
    EXPECT_NE(recorder.lines[1].find(L"key=\"0\" character=\"\"/>"), std::wstring::npos);
    EXPECT_NE(recorder.lines[2].find(L"key=\"60\" character=\"&lt;\"/>"), std::wstring::npos);
}

TEST_F(LogLineTest, CheckPathWarnsAboutShortPaths)
{
    EXPECT_EQ(checkPath("x/y.cpp", "C::check", 5, L"ab"), L"ab");
    EXPECT_EQ(checkPath("x/y.cpp", "C::check", 6, nullptr), L"");
    EXPECT_EQ(checkPath("x/y.cpp", "C::check", 7, L"abc"), L"abc");
    session->stop();
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[0], L"13:05:09.042|LOG_WARN|x/y.cpp.check[5]|Invalid path encountered \"ab\"\n");
    EXPECT_EQ(recorder.lines[1], L"13:05:09.042|LOG_WARN|x/y.cpp.check[6]|Invalid path encountered \"\"\n");
}

TEST_F(LogLineTest, SessionFolderIsCutToTheBuffer)
{
    std::wstring folder;
    ASSERT_TRUE(getCurrentDirectory(folder));
    wchar_t buffer[10];
    ASSERT_TRUE(getCurrentDirectory(buffer, 10));
    session->stop();
    EXPECT_EQ(folder, session->base() + L"/2014-03/07/Session 001/");
    EXPECT_EQ(std::wstring(buffer), folder.substr(0, 9));
}

TEST(LoggerLifetimeTest, BannersLevelNamesAndConsumersAcrossTwoInitializations)
{
    ManualClock clock;
    ScratchFolder scratch;
    const std::wstring base = scratch.wide(L"/logs");
    RecordingConsumer early;
    RecordingConsumer late;
    kvzLoggerClass::initialize(base.c_str(), 6);
    kvzLoggerClass::registerLogConsumer(&early);
    kvzLoggerClass::loadFilters(L"/nonexistent/filters.xml");
    kvzLoggerClass::registerLogConsumer(&late);
    kvzLoggerClass::initialize(base.c_str(), 6);
    std::wstring second;
    getCurrentDirectory(second);
    kvzLoggerClass::deregisterLogConsumer(&early);
    kvzLoggerClass::terminate();

    EXPECT_EQ(early.filterPaths, std::vector<std::wstring>{L"/nonexistent/filters.xml"});
    EXPECT_EQ(late.filterPaths, std::vector<std::wstring>{L"/nonexistent/filters.xml"});
    EXPECT_EQ(second, base + L"/2014-03/07/Session 002/");
    EXPECT_STREQ(kvzLoggerClass::getTypeName(LOG_ACTION), L"LOG_ACTION");
    EXPECT_STREQ(kvzLoggerClass::getTypeName(static_cast<LogType>(9)), L"");
    const std::wstring prefix = L"13:05:09.042|LOG_INFO|sysutil/kvzloggerclass.cpp.initialize[";
    const std::wstring banner =
        L"]|\n******************************\n** Starting Logging Session **\n******************************\n\n";
    const auto started = std::count_if(late.lines.begin(), late.lines.end(), [&](const std::wstring& line) {
        return line.rfind(prefix, 0) == 0 && line.size() > banner.size()
            && line.compare(line.size() - banner.size(), banner.size(), banner) == 0;
    });
    EXPECT_EQ(started, 1);
    ASSERT_FALSE(late.lines.empty());
    EXPECT_NE(late.lines.back().find(L"|\n****************************\n** Ending Logging Session **\n"),
              std::wstring::npos);

    const std::string events = readFile(scratch.path() / "logs/2014-03/07/Session 002/events.log");
    EXPECT_NE(events.find("** Starting Logging Session **"), std::string::npos);
    EXPECT_NE(events.find("** Ending Logging Session **"), std::string::npos);
    EXPECT_NE(events.find("loadFilters - Could not open filter file"), std::string::npos);
}

} // namespace

// Threads go on logging while another ends the logging session and starts
// the next: a line begun before the end is written through the logger it
// began with, and the end frees that logger only once the line is done.
TEST(LoggerLifetimeTest, LinesLoggedWhileTheSessionEndsTouchNoFreedLogger)
{
    std::atomic<bool> done{false};
    std::atomic<int> lines{0};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 3; ++i)
        loggers.emplace_back([&] {
            while (!done) {
                kvzLogHelper(__FILE__, __func__, __LINE__, LOG_INFO, 0)(L"line %d", lines.fetch_add(1));
                std::wstring folder;
                getCurrentDirectory(folder);
            }
        });
    RecordingConsumer consumer;
    for (int session = 0; session < 300; ++session) {
        kvzLoggerClass::initializeForConsumers();
        kvzLoggerClass::registerLogConsumer(&consumer);
        kvzLoggerClass::deregisterLogConsumer(&consumer);
        kvzLoggerClass::terminate();
    }
    done = true;
    for (std::thread& logger : loggers)
        logger.join();
    EXPECT_GT(lines.load(), 0);
    EXPECT_FALSE(kvzLoggerClass::isRunning());
}

namespace {

// A consumer that ends the logging session from within the first write it
// is given in each session.
struct SessionEndingConsumer : ILogConsumer {
    std::atomic<bool> armed{false};
    std::atomic<int> endings{0};
    bool accept(const LogInput&) override { return true; }
    void write(const LogInput&, const wchar_t*) override
    {
        if (armed.exchange(false)) {
            kvzLoggerClass::terminate();
            endings.fetch_add(1);
        }
    }
    void loadFilters(const wchar_t*) override {}
};

} // namespace

// The consumer's write runs inside a log call that still uses the logger
// and walks its consumers: ending the session there frees the logger only
// once that call, and every other thread's, is done with it.
TEST(LoggerLifetimeTest, AConsumerEndingTheSessionInItsWriteTouchesNoFreedLogger)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 3; ++i)
        loggers.emplace_back([&] {
            while (!done)
                kvzLogHelper(__FILE__, __func__, __LINE__, LOG_INFO, 0)(L"line");
        });
    SessionEndingConsumer ending;
    for (int session = 0; session < 300; ++session) {
        kvzLoggerClass::initializeForConsumers();
        kvzLoggerClass::registerLogConsumer(&ending);
        ending.armed = true;
        // The session ends on whichever logging thread reaches the consumer.
        while (ending.endings.load() == session)
            std::this_thread::yield();
        EXPECT_FALSE(kvzLoggerClass::isRunning());
    }
    done = true;
    for (std::thread& logger : loggers)
        logger.join();
    EXPECT_EQ(ending.endings.load(), 300);
}
