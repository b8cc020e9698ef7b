/*
 * Keeps every mutex in one table and reaches it by handle; an object holds just its handle and the
 * id of the thread recorded as owner.
 */
#include "foundation/kvzMutex.h"

#include "platform/RecursiveTimedMutex.h"
#include "platform/ThreadId.h"

namespace {

platform::HandleTable<platform::RecursiveTimedMutex>& mutexes()
{
    // Built on first use, so a kvzMutex with static storage can be constructed before main, and
    // the table, finished first, is destroyed after it.
    static platform::HandleTable<platform::RecursiveTimedMutex> table;
    return table;
}

} // namespace

kvzMutex::kvzMutex()
    : m_handle(mtx_create())
    , m_owner(platform::kNoThreadId)
{
}

kvzMutex::~kvzMutex()
{
    mtx_close(m_handle);
}

bool kvzMutex::lock(int milliseconds)
{
    if (!mtx_lock(m_handle, milliseconds))
        return false;
    // Recorded only once the lock is held, so a time-out leaves the owner as it was.
    m_owner = platform::CurrentThreadId();
    return true;
}

bool kvzMutex::unlock()
{
    if (isOwner())
        m_owner = platform::kNoThreadId;
    return mtx_unlock(m_handle);
}

bool kvzMutex::isOwner() const
{
    return m_owner == platform::CurrentThreadId();
}

kvzMutex::Handle kvzMutex::mtx_create()
{
    return mutexes().add(std::make_shared<platform::RecursiveTimedMutex>());
}

bool kvzMutex::mtx_lock(Handle handle, int milliseconds)
{
    auto mutex = mutexes().find(handle);
    return mutex && mutex->lock(milliseconds);
}

bool kvzMutex::mtx_unlock(Handle handle)
{
    auto mutex = mutexes().find(handle);
    return mutex && mutex->unlock();
}

bool kvzMutex::mtx_close(Handle handle)
{
    return handle && mutexes().remove(handle);
}
