#include "platform/CountingSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(CountingSemaphore, ReleasesByNUpToTheBoundAndRefusesPastItWhole)
{
    platform::CountingSemaphore semaphore(0, 10);
    long previous = -1;
    EXPECT_TRUE(semaphore.release(5, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(semaphore.release(6)); // 11 > 10: nothing added
    EXPECT_FALSE(semaphore.release(0));
    EXPECT_FALSE(semaphore.release(-3));
    EXPECT_EQ(semaphore.count(), 5);
    EXPECT_TRUE(semaphore.release(5, &previous));
    EXPECT_EQ(previous, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(semaphore.wait(0ms));
    EXPECT_FALSE(semaphore.wait(0ms));
    EXPECT_EQ(semaphore.count(), 0);
}

TEST(CountingSemaphore, WaitTimesOutOrWakesOnRelease)
{
    platform::CountingSemaphore semaphore(0, 1000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(semaphore.wait(50ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    // Every released unit is taken exactly once across waiting threads.
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 4; ++t)
        waiters.emplace_back([&] {
            while (semaphore.wait(300ms))
                ++taken;
        });
    EXPECT_TRUE(semaphore.release(5));
    for (int i = 0; i < 95; ++i)
        EXPECT_TRUE(semaphore.release(1));
    for (std::thread& w : waiters)
        w.join();
    EXPECT_EQ(taken.load(), 100);
    EXPECT_EQ(semaphore.count(), 0);
}
