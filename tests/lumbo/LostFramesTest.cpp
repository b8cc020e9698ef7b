// Frames lost on the way to the outside program are counted to the frame: a
// slow display callback's counters skip exactly what the display counts
// dropped, and a slow raw-data callback's tags skip exactly what its block
// counts lost at the source.
#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kCounterRange = 16001; // counters run 0 to 16000

// The counters a callback saw, in order, and how long it takes each time.
struct SlowCallback {
    std::chrono::milliseconds takes{0};
    std::mutex mutex;
    std::vector<int> counters;
    std::atomic<int> calls{0};
    // The display's counts, read in its callback at the call of that number.
    std::atomic<int> readAtCall{0};
    std::atomic<long> dropped{-1};
    std::atomic<long> lost{-1};

    void saw(int counter)
    {
        {
            std::lock_guard lock(mutex);
            counters.push_back(counter & 0xFFFF);
        }
        if (calls + 1 == readAtCall) {
            lost = lumboGetLostFrames(0);
            dropped = lumboGetDisplayDroppedFrames(0);
        }
        ++calls;
        std::this_thread::sleep_for(takes);
    }
    // The frames the counters stepped over between calls, from the call of
    // number `from` + 1 up to the call of number `upTo` (all when 0).
    long skipped(std::size_t upTo = 0, std::size_t from = 0)
    {
        std::lock_guard lock(mutex);
        const std::size_t end = upTo == 0 ? counters.size() : std::min(upTo, counters.size());
        long skipped = 0;
        for (std::size_t i = from + 1; i < end; ++i)
            skipped += ((counters[i] - counters[i - 1] - 1) % kCounterRange + kCounterRange) % kCounterRange;
        return skipped;
    }
};

void slowImage(void* user, int counter, int) { static_cast<SlowCallback*>(user)->saw(counter); }

void slowRawFrame(void* user, void*, int index, unsigned tag)
{
    if (index == 0)
        static_cast<SlowCallback*>(user)->saw(static_cast<int>(tag & 0xFFFF));
}

class LostFramesTest : public ::testing::Test {
protected:
    // B on the linear probe, its cine of cineBytes.
    void image(int cineBytes)
    {
        ASSERT_EQ(defaults.startSdk(cineBytes), 1);
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboInitMode(0), 1);
        ASSERT_EQ(lumboSetDisplayDimensions(0, 320, 240), 1);
    }
    void TearDown() override { lumboShutdown(); }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    // Outlives the body: the SDK may call it until the shut-down.
    SlowCallback callback;
};

TEST_F(LostFramesTest, ASlowDisplayCountsEveryFrameItNeverShowed)
{
    // A cine of a few frames, written over many times while each image is
    // drawn: the frames written over count as well as those stepped over.
    // Read in the fifth callback: a frame stepped over after the last one
    // shown counts at once, and no callback would show it.
    image(0x400000);
    callback.takes = std::chrono::milliseconds(300);
    callback.readAtCall = 5;
    lumboSetDisplayCallback(0, slowImage, &callback);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_TRUE(waitFor(callback.calls, 5)) << callback.calls;
    EXPECT_EQ(lumboStopImage(), 1);
    const int kept = lumboGetFrameCount(0);
    // The callback is given the cine's counter, which skips no frame the
    // collector lost at the source; the display counts those too.
    EXPECT_EQ(callback.dropped, callback.skipped(5) + callback.lost);
    // More than the cine holds: frames were written over unseen.
    EXPECT_GT(callback.skipped(5), kept);
}

TEST_F(LostFramesTest, ASlowRawDataCallbackShowsInTheBlocksLostFrames)
{
    // Each frame held 200 ms: the hardware laps its acquisition memory of
    // the block (under a second of B) and the collector goes on from the
    // newer lap.
    image(0x2000000);
    callback.takes = std::chrono::milliseconds(200);
    lumboSetRawDataCallback(slowRawFrame, &callback);
    ASSERT_EQ(lumboRunImage(), 1);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lumboGetLostFrames(0) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(lumboStopImage(), 1);
    // The frames still waiting are left: the stop waits for one callback.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::milliseconds(1000));
    lumboSetRawDataCallback(nullptr, nullptr);
    const long lost = lumboGetLostFrames(0);
    EXPECT_GT(lost, 0);
    EXPECT_EQ(lost, callback.skipped());
    EXPECT_EQ(lumboGetLostFrames(99), -1);
    // The hardware's rate stands; the loss is the block's own count.
    EXPECT_GT(lumboGetFrameRate(), 0);
}

TEST_F(LostFramesTest, ASlowDisplayBehindASlowRawDataCallbackCountsTheFramesLostAtTheSource)
{
    // The collector held 200 ms a frame laps the acquisition memory, the
    // display held a second an image steps over the cine: up to the frame
    // the display shows, it never showed those it stepped over and those
    // the raw-data callback's tags skip. A frame's cine counter is its
    // place in the raw-data callback's calls, both from the run's first.
    image(0x2000000);
    callback.takes = std::chrono::milliseconds(200);
    SlowCallback shown;
    shown.takes = std::chrono::milliseconds(1000);
    lumboSetRawDataCallback(slowRawFrame, &callback);
    lumboSetDisplayCallback(0, slowImage, &shown);
    ASSERT_EQ(lumboRunImage(), 1);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lumboGetLostFrames(0) == 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shown.readAtCall = shown.calls + 2;
    EXPECT_TRUE(waitFor(shown.calls, shown.readAtCall)) << shown.calls;
    EXPECT_EQ(lumboStopImage(), 1);
    lumboSetRawDataCallback(nullptr, nullptr);
    lumboSetDisplayCallback(0, nullptr, nullptr);
    const std::size_t read = static_cast<std::size_t>(shown.readAtCall);
    ASSERT_GE(shown.counters.size(), read);
    const std::size_t first = static_cast<std::size_t>(shown.counters.front());
    const std::size_t last = static_cast<std::size_t>(shown.counters[read - 1]);
    ASSERT_GT(callback.counters.size(), last);
    const long lostBefore = callback.skipped(last + 1, first);
    EXPECT_GT(lostBefore, 0);
    EXPECT_EQ(shown.dropped, shown.skipped(read) + lostBefore);
}

} // namespace
