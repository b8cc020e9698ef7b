#pragma once

#include "platform/HandleTable.h"

#include <atomic>
#include <cstdint>

// An unnamed mutex with a time-out on locking that remembers the thread that
// locked it. The owning thread may lock it again; each lock needs one unlock.
//
// The static mtx_* functions work on handles that callers keep themselves.
// A handle from mtx_create is freed by mtx_close, exactly once; until then
// it may be used from any thread. Closing a handle that is closed already,
// or was never created, answers false and frees nothing.
class kvzMutex {
public:
    using Handle = platform::Handle;

    kvzMutex();
    virtual ~kvzMutex();
    kvzMutex(const kvzMutex&) = delete;
    kvzMutex& operator=(const kvzMutex&) = delete;

    // milliseconds -1 waits without end, 0 tries once.
    bool lock(int milliseconds);
    bool unlock();
    bool isOwner() const;

    static Handle mtx_create();
    static bool mtx_lock(Handle handle, int milliseconds);
    static bool mtx_unlock(Handle handle);
    static bool mtx_close(Handle handle);

private:
    Handle m_handle;
    // Read by any thread through isOwner, written by the locking thread.
    std::atomic<uint32_t> m_owner;
};
