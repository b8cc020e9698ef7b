/*
 * Gathers the mutexes' handles, waits for all of them in one call and keeps the handles for the
 * destructor to release. It counts as a priority waiter on each mutex from before the wait until
 * after it.
 */
#include "widgets/CMutexLockMultiple.h"

#include "platform/NamedObjects.h"
#include "widgets/CCustomMutex.h"

CMutexLockMultiple::CMutexLockMultiple(unsigned int count, CCustomMutex* const* mutexes)
    : m_data(lock(count, mutexes))
{
}

CMutexLockMultiple::~CMutexLockMultiple()
{
    for (platform::Handle handle : m_data.handles)
        platform::named::releaseMutex(handle);
}

CMutexLockMultiple::Data CMutexLockMultiple::lock(unsigned int count, CCustomMutex* const* mutexes)
{
    Data data;
    data.handles.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        mutexes[i]->AddPriorityWaiter();
        data.handles.push_back(mutexes[i]->GetHandle());
    }
    // With no handles there is nothing to wait for, and the lock counts as valid.
    if (count == 0) {
        data.valid = true;
        return data;
    }
    const uint32_t result = platform::named::waitForAll(data.handles.data(), count, platform::named::kInfinite);
    for (unsigned i = 0; i < count; ++i)
        mutexes[i]->RemovePriorityWaiter();
    data.valid = result == platform::named::kWaitObject0;
    return data;
}
