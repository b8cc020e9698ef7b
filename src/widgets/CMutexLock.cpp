#include "widgets/CMutexLock.h"

#include "platform/NamedObjects.h"
#include "widgets/CCustomMutex.h"

#include <chrono>
#include <thread>

CMutexLock::CMutexLock(CCustomMutex& mutex)
    : m_mutex(&mutex)
{
    // The owner takes its mutex again at once: a priority waiter cannot get
    // it before the owner lets go, so yielding to one would wait for ever.
    while (m_mutex->PriorityWaiters() > 0 && !platform::named::ownedByCallingThread(m_mutex->GetHandle()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_valid = platform::named::waitForOne(m_mutex->GetHandle(), platform::named::kInfinite) ==
              platform::named::kWaitObject0;
}

CMutexLock::~CMutexLock()
{
    platform::named::releaseMutex(m_mutex->GetHandle());
}
