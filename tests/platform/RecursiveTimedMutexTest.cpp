#include "platform/Event.h"
#include "platform/OnOtherThread.h"
#include "platform/RecursiveTimedMutex.h"
#include "platform/ThreadId.h"

#include <gtest/gtest.h>

#include <thread>

using platform::RecursiveTimedMutex;

TEST(RecursiveTimedMutexTest, OwnerRelocksAndUnlocksPerLock)
{
    RecursiveTimedMutex m;
    EXPECT_EQ(m.holder(), platform::kNoThreadId);
    ASSERT_TRUE(m.lock(0));
    ASSERT_TRUE(m.lock(0));
    EXPECT_EQ(m.holder(), platform::CurrentThreadId());
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(onOtherThread([&] { return m.lock(0); })); // still held once
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(m.unlock()); // nothing left to release
    EXPECT_TRUE(onOtherThread([&] { return m.lock(0) && m.unlock(); }));
}

TEST(RecursiveTimedMutexTest, OtherThreadsCannotReleaseOrTakeIt)
{
    RecursiveTimedMutex m;
    ASSERT_TRUE(m.lock(-1));
    EXPECT_FALSE(onOtherThread([&] { return m.unlock(); }));
    EXPECT_FALSE(onOtherThread([&] { return m.lock(20); }));
    EXPECT_EQ(m.holder(), platform::CurrentThreadId());
    EXPECT_TRUE(m.unlock());
}

TEST(RecursiveTimedMutexTest, WaiterGetsItWhenReleased)
{
    RecursiveTimedMutex m;
    platform::Event waiting(true, false);
    ASSERT_TRUE(m.lock(-1));
    bool got = false;
    std::thread waiter([&] {
        waiting.set();
        got = m.lock(10000);
        if (got)
            m.unlock();
    });
    ASSERT_TRUE(waiting.wait(10000));
    EXPECT_TRUE(m.unlock());
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(RecursiveTimedMutexTest, AbandonedMutexIsFreedAndReportedOnce)
{
    RecursiveTimedMutex m;
    std::thread([&] { ASSERT_TRUE(m.lock(0)); }).join(); // ends holding it
    EXPECT_EQ(m.holder(), platform::kNoThreadId);
    EXPECT_FALSE(m.lock(0));
    EXPECT_TRUE(m.lock(0));
    EXPECT_TRUE(m.unlock());
}

TEST(RecursiveTimedMutexTest, DestroyedWhileHeldByALiveThreadIsHarmless)
{
    platform::Event locked(true, false);
    platform::Event destroyed(true, false);
    auto m = std::make_unique<RecursiveTimedMutex>();
    std::thread holder([&] {
        m->lock(0);
        locked.set();
        destroyed.wait(10000); // the thread then ends with the mutex gone
    });
    ASSERT_TRUE(locked.wait(10000));
    m.reset();
    destroyed.set();
    holder.join();
}
