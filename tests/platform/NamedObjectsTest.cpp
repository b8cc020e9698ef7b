#include "platform/NamedObjects.h"
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace platform::named;
using platform::Handle;

namespace {

struct Closer {
    Handle h;
    ~Closer() { closeHandle(h); }
};

} // namespace

TEST(NamedObjects, OneNameOneObjectUntilTheLastHandleCloses)
{
    Handle a = createEvent(L"NamedObjectsTest shared", true, false);
    Handle b = createEvent(L"NamedObjectsTest shared", false, true); // opens a: arguments ignored
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(createMutex(L"NamedObjectsTest shared", false), nullptr); // the name is an event's
    EXPECT_EQ(waitForOne(b, 0), kWaitTimeout);
    setEvent(a);
    EXPECT_EQ(waitForOne(b, 0), kWaitObject0);
    EXPECT_EQ(waitForOne(b, 0), kWaitObject0); // manual reset: stays set
    closeHandle(a);
    EXPECT_TRUE(exists(L"NamedObjectsTest shared"));
    EXPECT_FALSE(closeHandle(a));
    closeHandle(b);
    EXPECT_FALSE(exists(L"NamedObjectsTest shared"));
    EXPECT_EQ(waitForOne(b, 0), kWaitFailed);
}

TEST(NamedObjects, WaitForAnyTakesTheFirstSignalledAndConsumesAutoReset)
{
    Closer manual{createEvent(nullptr, true, false)}, autoReset{createEvent(nullptr, false, false)};
    const Handle both[] = {manual.h, autoReset.h};
    EXPECT_EQ(waitForAny(both, 2, 5), kWaitTimeout);
    setEvent(autoReset.h);
    EXPECT_EQ(waitForAny(both, 2, 0), kWaitObject0 + 1);
    EXPECT_EQ(waitForAny(both, 2, 0), kWaitTimeout); // consumed
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        setEvent(manual.h);
    });
    EXPECT_EQ(waitForAny(both, 2, kInfinite), kWaitObject0);
    setter.join();
    EXPECT_EQ(waitForAny(both, 0, 0), kWaitFailed);
}

TEST(NamedObjects, MutexIsRecursiveOwnedAndAbandonedWithItsThread)
{
    Closer m{createMutex(nullptr, false)};
    EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0);
    EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0);
    std::thread([&] {
        EXPECT_EQ(waitForOne(m.h, 10), kWaitTimeout);
        EXPECT_FALSE(releaseMutex(m.h)); // not the owner
    }).join();
    EXPECT_TRUE(releaseMutex(m.h));
    std::thread([&] { EXPECT_EQ(waitForOne(m.h, 0), kWaitTimeout); }).join(); // still held once
    EXPECT_TRUE(releaseMutex(m.h));
    EXPECT_FALSE(releaseMutex(m.h));

    std::thread([&] { EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0); }).join(); // ends holding it
    EXPECT_EQ(waitForOne(m.h, 0), kWaitAbandoned);
    EXPECT_TRUE(releaseMutex(m.h));
    EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0); // reported once
    releaseMutex(m.h);
}

TEST(NamedObjects, WaitForAllHoldsNothingUntilEveryMutexIsFree)
{
    Closer first{createMutex(nullptr, false)}, second{createMutex(nullptr, false)};
    const Handle both[] = {first.h, second.h};
    std::atomic<bool> release{false}, holding{false};
    std::thread owner([&] {
        waitForOne(second.h, kInfinite);
        holding = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        releaseMutex(second.h);
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<uint32_t> result{kWaitFailed};
    std::thread waiter([&] { result = waitForAll(both, 2, kInfinite); releaseMutex(first.h); releaseMutex(second.h); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The waiter must not sit on the free one meanwhile.
    std::thread([&] {
        EXPECT_EQ(waitForOne(first.h, 0), kWaitObject0);
        releaseMutex(first.h);
    }).join();
    release = true;
    waiter.join();
    owner.join();
    EXPECT_EQ(result, kWaitObject0);
    EXPECT_EQ(waitForAll(both, 2, 0), kWaitObject0);
    releaseMutex(first.h);
    releaseMutex(second.h);
}

TEST(WorkerThread, RunsOnlyOnceResumedAndEndsWithoutForce)
{
    std::atomic<bool> ran{false};
    {
        platform::WorkerThread never([&] { ran = true; return 1u; }, platform::WorkerThread::kPriorityHighest);
        EXPECT_FALSE(never.join(20));
    } // destroyed suspended: ends without running
    EXPECT_FALSE(ran);

    platform::WorkerThread thread(
        [&] {
            while (!ran)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 7u;
        },
        platform::WorkerThread::kPriorityLowest);
    EXPECT_EQ(thread.priority(), platform::WorkerThread::kPriorityLowest);
    EXPECT_EQ(thread.exitState(), platform::WorkerThread::kStillActive); // suspended
    EXPECT_TRUE(thread.resume());
    EXPECT_FALSE(thread.resume());
    EXPECT_FALSE(thread.join(10)); // still running: the wait gives up, the thread goes on
    EXPECT_EQ(thread.exitState(), platform::WorkerThread::kStillActive);
    ran = true;
    EXPECT_TRUE(thread.join(-1));
    EXPECT_EQ(thread.exitCode(), 7u);
    EXPECT_EQ(thread.exitState(), 7u);
}
