/*
 * Starts six threads that register and open an MPEG-4 encoder together, then reads the test hooks'
 * counters for set-up runs and for the highest number of openings in progress at once.
 */
#include "av/Encoder.h"
#include "av/Registration.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

using namespace kvz::av;

// Threads that all register and open codecs at the same moment: the set-up
// runs once, and the openings follow one another.
TEST(CodecLockTest, RegistrationRunsOnceAndOpeningsNeverOverlap)
{
    // The pause stretches each opening, so that openings without a common lock would be likely to
    // overlap and raise the peak above 1.
    testhooks::setOpeningHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    const auto id = video::EncoderId::fromCodecName("mpeg4");
    ASSERT_TRUE(id);
    constexpr int threads = 6;
    std::barrier start(threads);
    std::vector<std::thread> workers;
    std::atomic<int> opened{0};
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            start.arrive_and_wait();
            registerAll();
            const auto encoder =
                video::Encoder::make(*id, {1, 25}, 64, 48, *video::PixelFormat::make("yuv420p"));
            if (encoder.isRight())
                ++opened;
        });
    }
    for (auto& worker : workers)
        worker.join();
    // Removed only after the joins, when no worker can still be calling it.
    testhooks::setOpeningHook({});

    EXPECT_EQ(opened, threads);
    EXPECT_EQ(testhooks::registrationRuns(), 1);
    EXPECT_EQ(testhooks::peakOpeningsInProgress(), 1);
}
