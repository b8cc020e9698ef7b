#include "LogTestSupport.h"

#include "sysutil/KvzStateDumper.h"
#include "sysutil/MemoryDumper.h"
#include "sysutil/kvzLogger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

// Outside any namespace and not inlined, so that the crash report can name them.
__attribute__((noinline)) void writeReportFromHereForTheTest(const wchar_t* file)
{
    MemoryDumper::GenerateMiniDump(file, nullptr, MiniDumpWithDataSegs);
    asm volatile("" ::: "memory"); // keeps the call from becoming a tail call
}

__attribute__((noinline)) void crashInsideNamedFunctionForTheReport()
{
    // Not null, so the sanitizers let the store fault.
    *reinterpret_cast<volatile int*>(uintptr_t{16}) = 1;
}

namespace {

struct RecordingDumper : KvzStateDumper {
    explicit RecordingDumper(std::vector<std::pair<const RecordingDumper*, std::wstring>>& calls)
        : calls(calls)
    {
    }
    void dump(const std::wstring& folder) const override
    {
        calls.emplace_back(this, folder);
        if (onDump)
            onDump();
    }
    std::vector<std::pair<const RecordingDumper*, std::wstring>>& calls;
    std::function<void()> onDump;
};

using Calls = std::vector<std::pair<const RecordingDumper*, std::wstring>>;

TEST(StateDumpTest, EveryLivingObjectDumpsIntoTheFolder)
{
    Calls calls;
    KvzStateDumper::dumpAll(L"nobody");
    EXPECT_TRUE(calls.empty());

    auto first = std::make_unique<RecordingDumper>(calls);
    RecordingDumper second(calls);
    const RecordingDumper copy(second);
    KvzStateDumper::setRootPath(L"/root/x");
    EXPECT_EQ(KvzStateDumper::getRootPath(), L"/root/x");
    KvzStateDumper::dumpAll(L"");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& [object, folder] : calls) {
        EXPECT_TRUE(object == first.get() || object == &second);
        EXPECT_EQ(folder, L"/root/x");
    }

    calls.clear();
    first.reset();
    KvzStateDumper::dumpAll(L"/given");
    EXPECT_EQ(calls, (Calls{{&second, L"/given"}}));
    KvzStateDumper::setRootPath(L"");
}

TEST(StateDumpTest, DumpMayCreateAndDestroyRegisteredObjects)
{
    Calls calls;
    std::unique_ptr<RecordingDumper> victim = std::make_unique<RecordingDumper>(calls);
    RecordingDumper maker(calls);
    maker.onDump = [&] {
        victim.reset();
        RecordingDumper temporary(calls);
    };
    KvzStateDumper::dumpAll(L"f");
    EXPECT_FALSE(victim);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == &maker; }), 1);
}

TEST(StateDumpTest, DumpAllGivesUpWhenTheRegistryStaysBusy)
{
    Calls calls;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const std::thread::id mainThread = std::this_thread::get_id();
    RecordingDumper slow(calls);
    slow.onDump = [&] {
        if (std::this_thread::get_id() != mainThread) {
            entered.set_value();
            released.wait();
        }
    };
    std::thread busy([] { KvzStateDumper::dumpAll(L"busy"); });
    entered.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    KvzStateDumper::dumpAll(L"late");
    const auto waited = std::chrono::steady_clock::now() - start;
    release.set_value();
    busy.join();
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.second == L"late"; }), 0);
}

TEST(CrashReportTest, RequestedReportNamesTheCallerAndReturns)
{
    ScratchFolder scratch;
    const std::wstring file = scratch.wide(L"/requested.txt");
    writeReportFromHereForTheTest(file.c_str());
    const std::string report = readFile(scratch.path() / "requested.txt");
    EXPECT_NE(report.find("signal: none (requested)"), std::string::npos);
    EXPECT_NE(report.find("dump type: 1"), std::string::npos);
    EXPECT_NE(report.find("writeReportFromHereForTheTest"), std::string::npos) << report;

    MemoryDumper::GenerateMiniDump(scratch.wide(L"/missing/report.txt").c_str(), nullptr, MiniDumpNormal);
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
}

TEST(CrashReportDeathTest, CrashLeavesAReportNamingTheFunctionInTheLogFolder)
{
    // Forked, so that the child writes into this test's scratch folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ManualClock clock;
    ScratchFolder scratch;
    const std::wstring base = scratch.wide(L"/logs");
    EXPECT_DEATH(
        {
            kvzLoggerClass::initialize(base.c_str(), 6);
            std::wstring folder;
            kvzLogger::getCurrentDirectory(folder);
            MemoryDumper::InstallCrashHandler((folder + L"crash.txt").c_str(), MiniDumpNormal);
            crashInsideNamedFunctionForTheReport();
        },
        "");
    const std::string report = readFile(scratch.path() / "logs/2014-03/07/Session 001/crash.txt");
    EXPECT_NE(report.find("signal: 11 (SIGSEGV)"), std::string::npos) << report;
    EXPECT_NE(report.find("address: 0x10"), std::string::npos) << report;
    EXPECT_NE(report.find("crashInsideNamedFunctionForTheReport"), std::string::npos) << report;
    EXPECT_NE(report.find("end of report"), std::string::npos);
}

} // namespace
