#include "imgchain/HelperThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(HelperThread, EveryChunkRunsOnceAndItsWritesAreTheCallersAfterwards)
{
    HelperThread helper;
    constexpr int kChunks = 8;
    std::vector<int> written(kChunks, -1), runs(kChunks, 0);
    int byHelper = 0;
    for (int run = 0; run < 40; ++run) {
        std::vector<int> worker(kChunks, -1);
        helper.run(kChunks, [&](int chunk, int who) {
            // Long enough for the helper to wake and take some.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            written[chunk] = run;
            ++runs[chunk];
            worker[chunk] = who;
        });
        for (int chunk = 0; chunk < kChunks; ++chunk) {
            ASSERT_EQ(written[chunk], run) << chunk;
            ASSERT_TRUE(worker[chunk] == 0 || worker[chunk] == 1);
            byHelper += worker[chunk];
        }
    }
    EXPECT_EQ(runs, std::vector<int>(kChunks, 40));
    EXPECT_GT(byHelper, 0);
}

TEST(HelperThread, TheCallerTakesWhatTheHelperHasNotReached)
{
    HelperThread helper;
    for (int run = 0; run < 3; ++run) {
        std::vector<int> worker(16, -1);
        helper.run(16, [&](int chunk, int who) {
            worker[chunk] = who;
            if (who == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        int byHelper = 0;
        for (int who : worker) {
            ASSERT_NE(who, -1);
            byHelper += who;
        }
        // Held up in its first chunk, the helper leaves the rest to the caller.
        EXPECT_LE(byHelper, 1);
    }
}

TEST(HelperThread, WithoutAHelperTheCallerDoesEveryChunkInOrder)
{
    std::vector<int> order;
    shareWork(nullptr, 5, [&](int chunk, int who) {
        EXPECT_EQ(who, 0);
        order.push_back(chunk);
    });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    HelperThread helper;
    order.clear();
    shareWork(&helper, 1, [&](int chunk, int who) { order.push_back(chunk + 10 * who); });
    EXPECT_EQ(order, std::vector<int>{0});
}

} // namespace
