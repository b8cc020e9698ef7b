#include "platform/MultimediaTimers.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using platform::MultimediaTimers;

TEST(MultimediaTimersTest, OneShotFiresOnceAndPeriodicKeepsFiringWithItsId)
{
    MultimediaTimers timers;
    std::atomic<int> once{0};
    std::atomic<int> ticks{0};
    std::atomic<unsigned> tickId{0};
    const auto start = std::chrono::steady_clock::now();
    std::atomic<long> firedAfter{0};
    const unsigned oneShot = timers.setEvent(50, 10, [&](unsigned) {
        firedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        ++once;
    }, false);
    const unsigned periodic = timers.setEvent(10, 10, [&](unsigned id) {
        tickId = id;
        ++ticks;
    }, true);
    ASSERT_NE(oneShot, 0u);
    ASSERT_NE(periodic, 0u);
    EXPECT_NE(oneShot, periodic);
    ASSERT_TRUE(kvztest::eventually([&] { return once == 1 && ticks >= 5; }));
    EXPECT_GE(firedAfter, 50);
    EXPECT_EQ(tickId, periodic);
    EXPECT_TRUE(timers.killEvent(periodic));
    const int stopped = ticks;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ticks, stopped);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(timers.killEvent(oneShot)) << "a one-shot timer is gone once it fired";
}

TEST(MultimediaTimersTest, KillWaitsForARunningCallback)
{
    MultimediaTimers timers;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    const unsigned id = timers.setEvent(5, 1, [&](unsigned) {
        entered = true;
        std::this_thread::sleep_for(150ms);
        finished = true;
    }, true);
    ASSERT_TRUE(kvztest::eventually([&] { return entered.load(); }));
    EXPECT_TRUE(timers.killEvent(id));
    EXPECT_TRUE(finished);
}

TEST(MultimediaTimersTest, ACallbackMayKillItsOwnTimer)
{
    MultimediaTimers timers;
    std::atomic<int> calls{0};
    std::atomic<unsigned> id{0};
    std::atomic<bool> killed{false};
    id = timers.setEvent(5, 1, [&](unsigned own) {
        ++calls;
        killed = timers.killEvent(own);
    }, true);
    ASSERT_TRUE(kvztest::eventually([&] { return killed.load(); }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, 1);
}

TEST(MultimediaTimersTest, RefusesNoDelayOrNoCallbackAndUnknownIds)
{
    MultimediaTimers timers;
    EXPECT_EQ(timers.setEvent(0, 1, [](unsigned) {}, false), 0u);
    EXPECT_EQ(timers.setEvent(10, 1, nullptr, false), 0u);
    EXPECT_FALSE(timers.killEvent(12345));
}

TEST(MultimediaTimersTest, DestructionStopsARunningPeriodicTimer)
{
    std::atomic<int> ticks{0};
    {
        MultimediaTimers timers;
        timers.setEvent(5, 1, [&](unsigned) { ++ticks; }, true);
        ASSERT_TRUE(kvztest::eventually([&] { return ticks > 0; }));
    }
    const int after = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, after);
}
