#pragma once

#include "platform/HandleTable.h"

#include <vector>

class CCustomMutex;

// Holds several named mutexes for its lifetime, taken in one indivisible
// wait (so two of these over the same mutexes in different orders cannot
// deadlock) as a priority waiter on each. No mutex is held until all are free.
class CMutexLockMultiple {
public:
    struct Data {
        std::vector<platform::Handle> handles;
        bool valid = false;
    };

    CMutexLockMultiple(unsigned int count, CCustomMutex* const* mutexes);
    virtual ~CMutexLockMultiple();
    CMutexLockMultiple(const CMutexLockMultiple&) = delete;
    CMutexLockMultiple& operator=(const CMutexLockMultiple&) = delete;

    // True also for a lock over no mutex.
    bool IsValid() const { return m_data.valid; }

private:
    static Data lock(unsigned int count, CCustomMutex* const* mutexes);

    Data m_data;
};
