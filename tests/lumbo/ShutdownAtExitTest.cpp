#include "lumbo/ExportGuard.h"
#include "lumbo/ShutdownAtExit.h"
#include "seqbuild/SequencerBase.h"

#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void noShutdown() {}

std::vector<std::function<void()>> noHalt()
{
    return {};
}

std::atomic<bool> working{false};
std::atomic<bool> workDone{false};

// Registered before the SDK's exit handler, so run after it, where the
// static objects below the SDK would go next: the work has ended, and work
// coming now is not admitted.
void afterTheSdksHandler()
{
    const lumbo::ShutdownAtExit::OffTheHold late;
    _exit(workDone && !late.Admitted() ? 0 : 1);
}

// Exits while a thread works without the SDK held; the work sees the exit
// come through the abandoned calculations, and goes on for a while (or for
// ever) before it stops. In a process of its own: the SDK's exit handler is
// registered once per process, and calculations stay abandoned.
void exitWhileWorking(bool workStops)
{
    std::atexit(afterTheSdksHandler);
    {
        const lumbo::ShutdownAtExit registers(noShutdown, noHalt);
    }
    std::thread([workStops] {
        const lumbo::ShutdownAtExit::OffTheHold work;
        working = true;
        while (!SequencerBase::CalculationsAbandoned())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!workStops)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        workDone = true;
    }).detach();
    while (!working)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::exit(5);
}

TEST(ShutdownAtExitTest, TheExitGoesOnOnceTheWorkWithoutTheSdkHasStopped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileWorking(true), ::testing::ExitedWithCode(0), "");
}

// Work that never stops (a lock the exiting thread holds) ends the process
// with the exit's status once the exit's patience is up.
TEST(ShutdownAtExitTest, WorkThatNeverStopsEndsTheProcessWithTheExitsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(exitWhileWorking(false), ::testing::ExitedWithCode(5), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(lumbo::ShutdownAtExit::kExitPatienceMs));
}

// Registered before the SDK's exit handler, so run after it: a handler or
// destructor below the SDK waiting for a lock the exiting thread holds.
void neverReturns()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Exits halfway through an export, as a signal's handler calling exit()
// does, into an exit that never ends by itself, with a line written to
// `file` and not yet flushed; with the file's lock held, as a thread
// interrupted within a write holds it.
void exitWithinAnExport(const std::string& file, bool holdsTheFilesLock)
{
    std::atexit(neverReturns);
    {
        const lumbo::ShutdownAtExit registers(noShutdown, noHalt);
    }
    lumbo::ShutdownAtExit::Started();
    FILE* const written = std::fopen(file.c_str(), "w");
    std::fputs("written before the exit\n", written);
    if (holdsTheFilesLock)
        flockfile(written);
    const lumbo::ExportGuard within("an export");
    std::exit(6);
}

// The exit ends with its status once its patience is up, by threads made
// with the start-up: the exiting thread may hold the allocator's lock, so
// the exit can make none. The file is flushed where its lock is free;
// where the exiting thread holds it, the process ends without the flush.
TEST(ShutdownAtExitTest, AnExitWithinAnExportThatNeverEndsEndsWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool holdsTheFilesLock : {false, true}) {
        SCOPED_TRACE(holdsTheFilesLock ? "the file's lock held" : "the file's lock free");
        // The child runs this test again from its start: it writes to the
        // file its parent named.
        if (!std::getenv("LUMBO_EXIT_TEST_FILE")) {
            const auto named = std::filesystem::temp_directory_path() /
                               ("lumbo-exit-" + std::to_string(getpid()) + ".txt");
            setenv("LUMBO_EXIT_TEST_FILE", named.c_str(), 1);
        }
        const std::string file = std::getenv("LUMBO_EXIT_TEST_FILE");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(exitWithinAnExport(file, holdsTheFilesLock), ::testing::ExitedWithCode(6), "");
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(lumbo::ShutdownAtExit::kInterruptedExitPatienceMs));
        std::stringstream kept;
        kept << std::ifstream(file).rdbuf();
        if (!holdsTheFilesLock) {
            EXPECT_EQ(kept.str(), "written before the exit\n");
        }
        std::filesystem::remove(file);
    }
    unsetenv("LUMBO_EXIT_TEST_FILE");
}

} // namespace
