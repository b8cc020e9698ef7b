#include "foundation/kvzMutex.h"

#include "platform/OnOtherThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(TimedMutexTest, TryOnceFailsAtOnceWhileAnotherThreadHoldsIt)
{
    kvzMutex m;
    ASSERT_TRUE(m.lock(-1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(onOtherThread([&] { return m.lock(0); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(m.isOwner()); // owner unchanged
    EXPECT_FALSE(onOtherThread([&] { return m.lock(30); }));
    EXPECT_TRUE(m.isOwner());
    EXPECT_TRUE(m.unlock());
}

TEST(TimedMutexTest, OwnerIsPerThread)
{
    kvzMutex m;
    EXPECT_FALSE(m.isOwner());
    ASSERT_TRUE(m.lock(0));
    EXPECT_TRUE(m.isOwner());
    EXPECT_FALSE(onOtherThread([&] { return m.isOwner(); }));
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(m.isOwner());
}

TEST(TimedMutexTest, UnlockByANonOwnerLeavesTheOwner)
{
    kvzMutex m;
    ASSERT_TRUE(m.lock(0));
    EXPECT_FALSE(onOtherThread([&] { return m.unlock(); })); // holds no lock on it
    EXPECT_TRUE(m.isOwner());
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(m.unlock());
}

TEST(TimedMutexTest, RelockingClearsTheOwnerAtTheFirstUnlock)
{
    kvzMutex m;
    ASSERT_TRUE(m.lock(0));
    ASSERT_TRUE(m.lock(0));
    EXPECT_TRUE(m.unlock());
    EXPECT_FALSE(m.isOwner());                                  // recorded owner cleared ...
    EXPECT_FALSE(onOtherThread([&] { return m.lock(0); }));     // ... but still held once
    EXPECT_TRUE(m.unlock());
    EXPECT_TRUE(onOtherThread([&] { return m.lock(0) && m.unlock(); }));
}

TEST(TimedMutexTest, HandleFunctions)
{
    EXPECT_FALSE(kvzMutex::mtx_lock(nullptr, 0));
    EXPECT_FALSE(kvzMutex::mtx_unlock(nullptr));
    EXPECT_FALSE(kvzMutex::mtx_close(nullptr));

    kvzMutex::Handle h = kvzMutex::mtx_create();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(kvzMutex::mtx_lock(h, -1));
    EXPECT_FALSE(onOtherThread([&] { return kvzMutex::mtx_lock(h, 0); }));
    EXPECT_TRUE(kvzMutex::mtx_unlock(h));
    EXPECT_FALSE(kvzMutex::mtx_unlock(h));
    EXPECT_TRUE(onOtherThread([&] { return kvzMutex::mtx_lock(h, 0) && kvzMutex::mtx_unlock(h); }));
    EXPECT_TRUE(kvzMutex::mtx_close(h));
    // A closed handle is refused, not freed twice.
    EXPECT_FALSE(kvzMutex::mtx_close(h));
    EXPECT_FALSE(kvzMutex::mtx_lock(h, 0));
    int notAHandle = 0;
    EXPECT_FALSE(kvzMutex::mtx_close(&notAHandle));
}

TEST(TimedMutexTest, WaiterAcquiresWhenTheOwnerReleases)
{
    kvzMutex m;
    ASSERT_TRUE(m.lock(-1));
    bool acquired = false;
    bool ownerThere = false;
    std::thread waiter([&] {
        acquired = m.lock(-1);
        ownerThere = m.isOwner();
        m.unlock();
    });
    m.unlock();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_TRUE(ownerThere);
}
