#pragma once

class CCustomMutex;

// Holds a named mutex for its lifetime, counted as a priority waiter while
// it waits so that ordinary locks step aside.
class CPriorityLock {
public:
    explicit CPriorityLock(CCustomMutex& mutex);
    virtual ~CPriorityLock();
    CPriorityLock(const CPriorityLock&) = delete;
    CPriorityLock& operator=(const CPriorityLock&) = delete;

    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
    CCustomMutex* m_mutex;
};
