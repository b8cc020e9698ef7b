/*
 * Checks who gets a named mutex, who has to wait and what IsValid reports, using several threads.
 * A lock takes its mutex in the constructor and gives it back in the destructor, so the tests
 * steer ownership with scopes and with pointers they reset. Threads report through atomics, and
 * the count of priority waiters tells the main thread that another one has reached its wait. Short
 * sleeps give a forbidden acquisition time to show itself.
 */
#include "widgets/CCustomMutex.h"
#include "widgets/CMutexLock.h"
#include "widgets/CMutexLockMultiple.h"
#include "widgets/CPriorityLock.h"
#include "platform/NamedObjects.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// ASSERT_TRUE needs a function returning void. On a timeout it leaves this helper alone, so the
// calling test goes on with the failure recorded.
template <typename Predicate>
void waitUntil(Predicate done)
{
    ASSERT_TRUE(kvztest::eventually(done));
}

} // namespace

// A second Create on the same object answers 0 and keeps the first handle. Another object created
// with the same name reaches the same mutex, which is why b is shut out while a is locked.
TEST(NamedMutex, CreateOnceAndShareByName)
{
    CCustomMutex a, b;
    EXPECT_EQ(a.Create(nullptr, 0, L"NamedMutexLockTest share"), 1);
    const auto first = a.GetHandle();
    EXPECT_EQ(a.Create(nullptr, 0, L"NamedMutexLockTest other"), 0);
    EXPECT_EQ(a.GetHandle(), first);
    EXPECT_EQ(b.Create(nullptr, 0, L"NamedMutexLockTest share"), 1);

    std::atomic<bool> otherHas{false};
    // Kept by pointer so that the lock can be given up in the middle of the test.
    auto held = std::make_unique<CMutexLock>(a);
    ASSERT_TRUE(held->IsValid());
    std::thread other([&] {
        CMutexLock lock(b);
        otherHas = lock.IsValid();
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(otherHas); // excluded through the other object
    {
        CMutexLock again(a); // recursion: no block
        EXPECT_TRUE(again.IsValid());
        EXPECT_EQ(a.PriorityWaiters(), 0);
    }
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(otherHas); // still held once
    held.reset();
    other.join();
    EXPECT_TRUE(otherHas);
}

// A lock that blocked here would hang the test. The count must be 0 again afterwards, because a
// leftover waiter would make later ordinary locks step aside for nobody. A lock on zero mutexes
// has nothing to fail on and is valid.
TEST(NamedMutex, NeverCreatedMutexIsNotValidAndDoesNotBlock)
{
    CCustomMutex never;
    CMutexLock ordinary(never);
    CPriorityLock priority(never);
    CCustomMutex* both[] = {&never, &never};
    CMutexLockMultiple multiple(2, both);
    EXPECT_FALSE(ordinary.IsValid());
    EXPECT_FALSE(priority.IsValid());
    EXPECT_FALSE(multiple.IsValid());
    EXPECT_EQ(never.PriorityWaiters(), 0);

    CMutexLockMultiple none(0, nullptr);
    EXPECT_TRUE(none.IsValid());
}

TEST(NamedMutex, OrdinaryLockStepsAsideForAPendingPriorityWaiter)
{
    CCustomMutex mutex;
    // Without a name the mutex belongs to this object alone and cannot meet one from another test.
    ASSERT_EQ(mutex.Create(nullptr, 0, nullptr), 1);
    std::atomic<int> order{0}, priorityAt{0}, ordinaryAt{0};
    auto holder = std::make_unique<CMutexLock>(mutex);
    std::thread priority([&] {
        CPriorityLock lock(mutex);
        // The number is drawn while the mutex is held, so it gives the order of acquisition: 1 for
        // the priority thread, 2 for the ordinary one.
        priorityAt = ++order;
        std::this_thread::sleep_for(20ms);
    });
    // The ordinary thread may start only once the waiter is counted; earlier, it would find nobody
    // to step aside for.
    waitUntil([&] { return mutex.PriorityWaiters() == 1; });
    std::thread ordinary([&] {
        CMutexLock lock(mutex);
        ordinaryAt = ++order;
    });
    std::this_thread::sleep_for(30ms); // the ordinary lock is now sleeping in its yield
    holder.reset();
    priority.join();
    ordinary.join();
    EXPECT_EQ(priorityAt, 1);
    EXPECT_EQ(ordinaryAt, 2);
    EXPECT_EQ(mutex.PriorityWaiters(), 0);
}

// The process mutex is free and draw is taken, so a lock that collected them one by one would sit
// on process while waiting. It has to register as a waiter on both and hold neither.
TEST(NamedMutex, MultipleLockHoldsNeitherUntilBothAreFree)
{
    CCustomMutex process, draw;
    ASSERT_EQ(process.Create(nullptr, 0, nullptr), 1);
    ASSERT_EQ(draw.Create(nullptr, 0, nullptr), 1);
    std::atomic<bool> release{false}, held{false}, multipleValid{false}, multipleDone{false};
    std::thread owner([&] {
        CMutexLock lock(draw);
        held = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    waitUntil([&] { return held.load(); });
    std::thread pauser([&] {
        CCustomMutex* both[] = {&process, &draw};
        CMutexLockMultiple lock(2, both);
        multipleValid = lock.IsValid();
        multipleDone = true;
    });
    waitUntil([&] { return process.PriorityWaiters() == 1 && draw.PriorityWaiters() == 1; });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(multipleDone);
    {
        // A priority lock is needed for this probe, as an ordinary one would step aside for the
        // waiter already counted on process.
        CPriorityLock free(process); // not held by the waiting multiple lock
        EXPECT_TRUE(free.IsValid());
    }
    release = true;
    owner.join();
    pauser.join();
    EXPECT_TRUE(multipleValid);
    EXPECT_EQ(process.PriorityWaiters(), 0);
    EXPECT_EQ(draw.PriorityWaiters(), 0);
}

// The abandoned state is reported once: the first lock after the owner's thread has ended gets the
// mutex but is not valid, and the next one is.
TEST(NamedMutex, LockOnAnAbandonedMutexOwnsItButIsNotValid)
{
    CCustomMutex mutex;
    ASSERT_EQ(mutex.Create(nullptr, 0, nullptr), 1);
    std::unique_ptr<CMutexLock> orphan;
    std::thread([&] { orphan = std::make_unique<CMutexLock>(mutex); }).join(); // ends holding it
    orphan.reset(); // a release by another thread has no effect
    std::optional<CMutexLock> lock;
    lock.emplace(mutex);
    EXPECT_FALSE(lock->IsValid());
    lock.reset();
    CMutexLock again(mutex);
    EXPECT_TRUE(again.IsValid());
}

// Stepping aside here would be a deadlock: the owner would yield to a waiter that cannot go on
// until the owner releases. The inner lock must therefore succeed at once, even with a priority
// waiter counted.
TEST(NamedMutex, OwnerTakesItsMutexAgainWhileAPriorityWaiterWaits)
{
    CCustomMutex mutex;
    ASSERT_EQ(mutex.Create(nullptr, 0, nullptr), 1);
    std::atomic<bool> outerHeld{false}, innerDone{false}, innerValid{false}, waitersSeen{false}, release{false};
    std::atomic<bool> priorityHas{false};
    std::thread owner([&] {
        CMutexLock outer(mutex);
        outerHeld = true;
        while (mutex.PriorityWaiters() == 0)
            std::this_thread::sleep_for(1ms);
        {
            CMutexLock inner(mutex);
            innerValid = inner.IsValid();
            waitersSeen = mutex.PriorityWaiters() == 1; // the waiter still waits
        }
        innerDone = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
    });
    waitUntil([&] { return outerHeld.load(); });
    std::thread priority([&] {
        CPriorityLock lock(mutex);
        priorityHas = lock.IsValid();
    });
    const bool steppedAside = !kvztest::eventually([&] { return innerDone.load(); });
    // Takes the count from 1 to 0 by hand. The waiter's own leave then brings it to -1, and the
    // AddPriorityWaiter after the joins restores 0.
    if (steppedAside)
        mutex.RemovePriorityWaiter(); // lets the stuck owner go on, so the test ends
    waitUntil([&] { return innerDone.load(); });
    EXPECT_FALSE(steppedAside) << "the owner yielded to a waiter for its own mutex";
    EXPECT_TRUE(innerValid);
    EXPECT_TRUE(waitersSeen);
    // Must be read before release is set, since the waiter may get the mutex right after that.
    EXPECT_FALSE(priorityHas); // the outer lock still holds it
    release = true;
    owner.join();
    priority.join();
    if (steppedAside)
        mutex.AddPriorityWaiter();
    EXPECT_TRUE(priorityHas);
    EXPECT_EQ(mutex.PriorityWaiters(), 0);
}

// The same handle gives true to the thread inside the lock and false to another thread at the same
// moment. A null handle and an event, which has no owning thread, give false.
TEST(NamedMutex, OwnershipQueryAnswersForTheCallingThreadOnly)
{
    CCustomMutex mutex;
    ASSERT_EQ(mutex.Create(nullptr, 0, nullptr), 1);
    EXPECT_FALSE(platform::named::ownedByCallingThread(mutex.GetHandle()));
    {
        CMutexLock lock(mutex);
        EXPECT_TRUE(platform::named::ownedByCallingThread(mutex.GetHandle()));
        bool otherOwns = true;
        std::thread([&] { otherOwns = platform::named::ownedByCallingThread(mutex.GetHandle()); }).join();
        EXPECT_FALSE(otherOwns);
    }
    EXPECT_FALSE(platform::named::ownedByCallingThread(mutex.GetHandle()));
    EXPECT_FALSE(platform::named::ownedByCallingThread(nullptr));
    const auto event = platform::named::createEvent(nullptr, true, true);
    EXPECT_FALSE(platform::named::ownedByCallingThread(event));
    platform::named::closeHandle(event);
}
