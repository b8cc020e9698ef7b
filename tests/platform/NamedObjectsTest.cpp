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

    std::thread([&] {
        EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0);
        EXPECT_TRUE(releaseMutex(m.h));
        EXPECT_EQ(waitForOne(m.h, 0), kWaitObject0); // taken again the quick way, then the thread ends
    }).join();
    EXPECT_EQ(waitForOne(m.h, 0), kWaitAbandoned);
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

TEST(NamedObjects, MutexesExcludeBusyThreadsAndAWaitForBoth)
{
    // Two mutexes taken again and again by their own threads (a free mutex
    // taken without the registry's lock) while a third takes both at once:
    // nobody is ever inside together with the one who holds the same mutex.
    Handle first = createMutex(nullptr, false);
    Handle second = createMutex(nullptr, false);
    Closer closeFirst{first}, closeSecond{second};
    int insideFirst = 0, insideSecond = 0; // plain: the mutexes guard them
    std::atomic<bool> overlap{false}, stop{false};
    auto busy = [&](Handle mutex, int& inside) {
        while (!stop) {
            ASSERT_EQ(waitForOne(mutex, kInfinite), kWaitObject0);
            overlap = overlap || ++inside != 1;
            --inside;
            releaseMutex(mutex);
        }
    };
    std::thread a(busy, first, std::ref(insideFirst));
    std::thread b(busy, second, std::ref(insideSecond));
    Handle both[] = {first, second};
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(waitForAll(both, 2, 5000), kWaitObject0);
        overlap = overlap || ++insideFirst != 1 || ++insideSecond != 1;
        --insideFirst;
        --insideSecond;
        releaseMutex(first);
        releaseMutex(second);
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_FALSE(overlap);
}

TEST(NamedObjects, AClosedHandleIsRefusedEvenRightAfterUse)
{
    Handle mutex = createMutex(nullptr, false);
    Handle other = createMutex(nullptr, false);
    Closer closeOther{other};
    ASSERT_EQ(waitForOne(mutex, 0), kWaitObject0);
    ASSERT_TRUE(releaseMutex(mutex));
    ASSERT_EQ(waitForOne(mutex, 0), kWaitObject0); // now the quick way
    ASSERT_TRUE(releaseMutex(mutex));
    ASSERT_TRUE(closeHandle(mutex));
    EXPECT_EQ(waitForOne(mutex, 0), kWaitFailed);
    EXPECT_FALSE(releaseMutex(mutex));
    EXPECT_FALSE(ownedByCallingThread(mutex));
    EXPECT_EQ(waitForOne(other, 0), kWaitObject0);
    EXPECT_TRUE(ownedByCallingThread(other));
    EXPECT_TRUE(releaseMutex(other));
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
