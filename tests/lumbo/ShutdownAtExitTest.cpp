#include "lumbo/ShutdownAtExit.h"
#include "seqbuild/SequencerBase.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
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

} // namespace
