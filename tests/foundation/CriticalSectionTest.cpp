/*
 * Checks that a CriticalSectionLock holds its section from construction to the end of its scope,
 * whichever of three argument forms it is given, and that null pointers are accepted.
 */
#include "foundation/CriticalSectionLock.h"

#include "platform/OnOtherThread.h"

#include <gtest/gtest.h>

namespace {

// Probes from a second thread, because the owning thread can enter again and would learn nothing.
// A successful probe leaves at once, so the section stays as it was.
bool freeForOtherThreads(const CriticalSection& cs)
{
    return onOtherThread([&] {
        if (!cs.native()->tryEnter())
            return false;
        cs.native()->leave();
        return true;
    });
}

} // namespace

TEST(CriticalSectionTest, EveryLockFormEntersAndLeaves)
{
    CriticalSection cs;
    {
        CriticalSectionLock byReference(cs);
        EXPECT_FALSE(freeForOtherThreads(cs));
        {
            CriticalSectionLock byPointer(&cs);
            CriticalSectionLock byPlatformPointer(static_cast<platform::CriticalSectionImpl*>(cs));
            EXPECT_FALSE(freeForOtherThreads(cs));
        }
        EXPECT_FALSE(freeForOtherThreads(cs)); // still held by the outer lock
    }
    EXPECT_TRUE(freeForOtherThreads(cs));
}

TEST(CriticalSectionTest, NullLocksNothing)
{
    CriticalSectionLock a(static_cast<const CriticalSection*>(nullptr));
    CriticalSectionLock b(static_cast<platform::CriticalSectionImpl*>(nullptr));
}
