/*
 * Raises the mutex's count of priority waiters before an endless wait for it and lowers the count
 * once the wait ends, whatever its result.
 */
#include "widgets/CPriorityLock.h"

#include "platform/NamedObjects.h"
#include "widgets/CCustomMutex.h"

CPriorityLock::CPriorityLock(CCustomMutex& mutex)
    : m_mutex(&mutex)
{
    m_mutex->AddPriorityWaiter();
    m_valid = platform::named::waitForOne(m_mutex->GetHandle(), platform::named::kInfinite) ==
              platform::named::kWaitObject0;
    m_mutex->RemovePriorityWaiter();
}

CPriorityLock::~CPriorityLock()
{
    platform::named::releaseMutex(m_mutex->GetHandle());
}
