#include "TestProbes.h"
#include "WaitFor.h"

#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumbo_test::BModeOnTestProbes;

// Runs each job on a thread of its own; a job that has not ended after two
// minutes is a deadlock, which would hang the suite: the run ends there.
void runTogether(const std::vector<std::function<void()>>& jobs)
{
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (const auto& job : jobs)
        threads.emplace_back([&finished, &job] {
            job();
            ++finished;
        });
    if (!waitFor(finished, static_cast<int>(jobs.size()))) {
        std::fprintf(stderr, "calls from two threads at once never ended: deadlocked\n");
        std::abort();
    }
    for (std::thread& thread : threads)
        thread.join();
}

// What the callbacks saw, and their own calls of the exports from the
// SDK's threads.
struct SdkThreadCalls {
    std::atomic<int> images{0};
    std::atomic<int> raw{0};
    std::atomic<int> copied{0};
};

void imageFromSdkThread(void* user, int, int)
{
    auto& seen = *static_cast<SdkThreadCalls*>(user);
    std::vector<unsigned char> picture(std::size_t(BModeOnTestProbes::kWidth) * BModeOnTestProbes::kHeight);
    void* buffer = picture.data();
    if (lumboGetBwImage(0, &buffer, 0))
        ++seen.copied;
    lumboGetParam("b-depth");
    ++seen.images;
}

void rawFromSdkThread(void* user, void*, int, unsigned int)
{
    auto& seen = *static_cast<SdkThreadCalls*>(user);
    lumboGetFrameCount(0);
    ++seen.raw;
}

class ExportThreadsTest : public BModeOnTestProbes {
protected:
    void SetUp() override
    {
        BModeOnTestProbes::SetUp();
        lumboSetDisplayCallback(0, imageFromSdkThread, &seen);
        lumboSetRawDataCallback(rawFromSdkThread, &seen);
    }

    SdkThreadCalls seen;
};

TEST_F(ExportThreadsTest, TwoThreadsChangingParametersWhileImagingBothFinish)
{
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(seen.images, 1));
    std::atomic<int> depthsTaken{0};
    std::atomic<int> gainsTaken{0};
    runTogether({[&] {
                     for (int i = 0; i < 6; ++i)
                         depthsTaken += lumboSetParamI("b-depth", i % 2 ? 40 : 60);
                 },
                 [&] {
                     for (int i = 0; i < 6; ++i)
                         gainsTaken += lumboSetParamI("Gain V Offset", i % 3);
                 }});
    EXPECT_EQ(depthsTaken, 6);
    EXPECT_EQ(gainsTaken, 6);
    // The calls left the SDK as one thread's calls would: imaging, at the
    // last values, its pictures coming.
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 40);
    EXPECT_EQ(lumboGetParam("Gain V Offset"), 2);
    const int images = seen.images;
    EXPECT_TRUE(waitFor(seen.images, images + 2));
    EXPECT_EQ(lumboStopImage(), 1);
}

TEST_F(ExportThreadsTest, RunningAndStoppingBesideDepthChangesFinishes)
{
    std::atomic<int> depthsTaken{0};
    runTogether({[&] {
                     for (int i = 0; i < 6; ++i) {
                         EXPECT_EQ(lumboRunImage(), 1);
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         EXPECT_EQ(lumboStopImage(), 1);
                     }
                 },
                 [&] {
                     for (int i = 0; i < 6; ++i)
                         depthsTaken += lumboSetParamI("b-depth", i % 2 ? 40 : 80);
                 }});
    EXPECT_EQ(depthsTaken, 6);
    EXPECT_EQ(lumboIsImaging(), 0);
    // Stopped means stopped: no callback after the last stop returned.
    const int images = seen.images;
    const int raw = seen.raw;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(seen.images, images);
    EXPECT_EQ(seen.raw, raw);
    // And imaging starts again as from one thread.
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_TRUE(waitFor(seen.copied, seen.copied + 2));
    EXPECT_EQ(lumboStopImage(), 1);
}

// This process's threads by name: whether each holds SIGINT and SIGTERM
// (false when any of that name does not).
std::map<std::string, bool> threadsHoldingInterrupts()
{
    std::map<std::string, bool> holding;
    const unsigned long long interrupts = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigBlk:", 0) == 0) {
                const bool holds = (std::stoull(line.substr(7), nullptr, 16) & interrupts) == interrupts;
                holding.try_emplace(name, true).first->second &= holds;
            }
    }
    return holding;
}

// Every thread of the SDK's, the one that restarts imaging after a change
// included, holds the process's signals: a signal sent to the process is
// handled on a thread of the program's.
TEST_F(ExportThreadsTest, TheSdksThreadsLeaveTheProcesssSignalsToTheProgramsThreads)
{
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_EQ(lumboSetParamI("b-depth", 80), 1);
    const int images = seen.images;
    ASSERT_TRUE(waitFor(seen.images, images + 2));
    const std::map<std::string, bool> holding = threadsHoldingInterrupts();
    for (const char* sdkThread : {"collector", "processing", "resequencing"}) {
        ASSERT_EQ(holding.count(sdkThread), 1u) << sdkThread;
        EXPECT_TRUE(holding.at(sdkThread)) << sdkThread;
    }
    EXPECT_EQ(lumboStopImage(), 1);
}

// The pre-run callback holds the SDK (within lumboRunImage) until another
// thread's call has waited for it a while.
std::atomic<bool> inPreRun{false};
std::atomic<bool> otherCalling{false};

void holdUntilAnotherWaits(int)
{
    inPreRun = true;
    while (!otherCalling)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Ample for the other call to reach its wait for the SDK.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Calls take the SDK in the order they came: a thread that holds it and
// calls again at once waits behind the call that came meanwhile.
TEST_F(ExportThreadsTest, AWaitingCallGetsTheSdkBeforeTheHoldersNextCall)
{
    inPreRun = false;
    otherCalling = false;
    ASSERT_EQ(lumboSetParamI("Gain V Offset", 0), 1);
    lumboSetPreRunCallback(holdUntilAnotherWaits, 0);
    int seenByHolder = -1;
    runTogether({[&] {
                     EXPECT_EQ(lumboRunImage(), 1);
                     seenByHolder = lumboGetParam("Gain V Offset");
                 },
                 [&] {
                     while (!inPreRun)
                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     otherCalling = true;
                     EXPECT_EQ(lumboSetParamI("Gain V Offset", 7), 1);
                 }});
    EXPECT_EQ(seenByHolder, 7) << "the holder's next call came first";
    lumboSetPreRunCallback(nullptr, 0);
}

} // namespace
