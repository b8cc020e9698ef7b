#include "platform/Event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using platform::Event;

TEST(EventTest, ZeroTimeoutOnAnUnsignalledEventFails)
{
    Event manual(true, false);
    Event automatic(false, false);
    EXPECT_FALSE(manual.wait(0));
    EXPECT_FALSE(automatic.wait(0));
}

TEST(EventTest, AutoResetReleasesOnce)
{
    Event e(false, true);
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
}

TEST(EventTest, ManualResetStaysUntilReset)
{
    Event e(true, false);
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(EventTest, TimedWaitTimesOut)
{
    Event e(false, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.wait(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(EventTest, SetWakesAWaiterOnAnotherThread)
{
    Event ready(false, false);
    Event go(true, false);
    bool woke = false;
    std::thread waiter([&] {
        ready.set();
        woke = go.wait(-1);
    });
    ASSERT_TRUE(ready.wait(10000));
    go.set();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(EventTest, ManualResetReleasesEveryWaiter)
{
    Event go(true, false);
    int woke[3] = {0, 0, 0};
    std::thread waiters[3];
    for (int i = 0; i < 3; ++i)
        waiters[i] = std::thread([&, i] { woke[i] = go.wait(10000) ? 1 : 0; });
    go.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woke[0] + woke[1] + woke[2], 3);
}
