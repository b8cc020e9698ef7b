#pragma once

class CCustomMutex;

// Holds a named mutex for its lifetime. Before it waits it steps aside, in
// 10 ms sleeps, while priority waiters are pending on the mutex; that is a
// courtesy, not an exclusion, and the thread that already owns the mutex
// does not step aside. Destroy it on the thread that made it.
class CMutexLock {
public:
    explicit CMutexLock(CCustomMutex& mutex);
    virtual ~CMutexLock();
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    // False for a mutex never created, and for one taken over abandoned.
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
    CCustomMutex* m_mutex;
};
