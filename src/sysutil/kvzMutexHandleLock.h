#pragma once

#include "foundation/kvzMutex.h"

// Holds a kvzMutex handle locked, waiting without time-out, for its lifetime.
class kvzMutexHandleLock {
public:
    explicit kvzMutexHandleLock(kvzMutex::Handle handle) : m_handle(handle) { kvzMutex::mtx_lock(m_handle, -1); }
    ~kvzMutexHandleLock() { kvzMutex::mtx_unlock(m_handle); }
    kvzMutexHandleLock(const kvzMutexHandleLock&) = delete;
    kvzMutexHandleLock& operator=(const kvzMutexHandleLock&) = delete;

private:
    kvzMutex::Handle m_handle;
};
