#include "SanitizerReports.h"
#include "platform/ChildOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVZ_ADDRESS_CHECKED 1
#endif
#endif

namespace {

// Run only as the child of the test below: a worker writes into a freed
// block while the program, on its main thread, ends at once.
TEST(SanitizerReportChild, DISABLED_AWorkerFaultsAsTheProgramEnds)
{
    // Held in a volatile pointer so that the compiler, which sees the write
    // after the free, leaves it to the address checker to find.
    long* volatile block = new long[4];
    delete[] block;
    std::thread worker([stale = static_cast<long*>(block)] { stale[1] = 5; });
    worker.detach();
    // The end comes once the report has begun, however long the worker
    // takes to reach it on a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    while (!kvztest::sanitizerReportBegun() && std::chrono::steady_clock::now() - start < 60s)
        std::this_thread::yield();
    std::exit(0);
}

// The report of a fault on one thread is written whole, its stacks
// included, though another ends the program while it is written.
TEST(SanitizerReportTest, AReportIsWholeThoughTheProgramEndsMeanwhile)
{
#ifndef KVZ_ADDRESS_CHECKED
    GTEST_SKIP() << "a program of the address-checked build only";
#else
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    // Leak checking at exit would hold the end back by itself: without it,
    // only the wait for the report does.
    const platform::ChildOutput run = platform::runForOutput(
        "/usr/bin/env",
        {"ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:log_path=stdout", self.string(),
         "--gtest_also_run_disabled_tests", "--gtest_filter=SanitizerReportChild.*"},
        1 << 20, 120s);
    EXPECT_EQ(run.outcome, platform::ChildOutput::Outcome::Crashed) << run.output;
    for (const char* part : {"heap-use-after-free", "WRITE of size 8", "#0 ", "freed by thread T0 here",
                             "previously allocated by thread T0 here", "DISABLED_AWorkerFaultsAsTheProgramEnds"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
#endif
}

} // namespace
