#include "optoacoustic/OAQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The wait gives up after about a second, never sooner than this: a wait that
// ends before it ended on the frame, however slowly a busy machine ran it.
constexpr double kGiveUpSeconds = 0.95;

std::unique_ptr<OAData> frame(int64_t id, uint16_t flags = OA_IMAGE_COMBINED)
{
    oaImageInfo info;
    info.frameId = id;
    info.flags = flags;
    info.length = 1;
    const uchar pixel = static_cast<uchar>(id);
    return std::make_unique<OAData>(info, &pixel);
}

int64_t idOf(const std::unique_ptr<OAData>& data)
{
    return data->info.frameId;
}

double secondsFor(OAQueue& queue, int64_t id)
{
    const auto start = Clock::now();
    queue.waitForOAFrame(id);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(FrameQueueTest, PullTakesEveryFrameInPushOrder)
{
    OAQueue queue;
    EXPECT_TRUE(queue.pull().empty());
    queue.push(static_cast<OAData*>(nullptr));
    queue.push(std::unique_ptr<OAData>());
    queue.push(frame(1).release());
    queue.push(frame(2));
    queue.push(frame(3));

    const auto frames = queue.pull();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(idOf(frames[0]), 1);
    EXPECT_EQ(idOf(frames[1]), 2);
    EXPECT_EQ(idOf(frames[2]), 3);
    EXPECT_EQ(frames[1]->bits[0], 2);
    EXPECT_TRUE(queue.pull().empty());

    queue.push(frame(4));  // left for the destructor
}

TEST(FrameQueueTest, WaitEndsAtOnceForAQueuedCombinedFrame)
{
    OAQueue queue;
    queue.push(frame(6, OA_IMAGE_HAEMOGLOBIN));
    queue.push(frame(7));
    EXPECT_LT(secondsFor(queue, 7), kGiveUpSeconds);
}

TEST(FrameQueueTest, WaitGivesUpAfterAboutASecond)
{
    OAQueue queue;
    queue.push(frame(8, OA_IMAGE_HAEMOGLOBIN | OA_IMAGE_ALPHA));  // right id, no combined flag
    queue.push(frame(9));                                         // combined, other id
    const double waited = secondsFor(queue, 8);
    EXPECT_GE(waited, kGiveUpSeconds);
    EXPECT_LT(waited, 5.0);
}

TEST(FrameQueueTest, WaitSeesAFramePushedMeanwhileThoughAnotherThreadPullsItFirst)
{
    OAQueue queue;
    auto waited = std::async(std::launch::async, [&queue] { return secondsFor(queue, 11); });
    queue.push(frame(10));
    queue.pull();
    // Until the waiter is surely waiting, keep offering the frame and taking
    // it away at once, as a processing thread would.
    while (waited.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        queue.push(frame(11));
        queue.pull();
        std::this_thread::yield();
    }
    EXPECT_LT(waited.get(), kGiveUpSeconds);
}
