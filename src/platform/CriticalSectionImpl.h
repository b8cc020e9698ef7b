#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

// The in-process lock that the owning thread may enter again. A plain mutex
// does the locking; beside it the owner's id and how deep it has entered, so
// that entering again only counts.
//
// A thread is known by its thread pointer, which every live thread has its
// own of and which costs no call to read (else by its std::thread::id).
//
// The owner is read without ordering: only a thread itself stores its own id
// there, and clears it before it lets the mutex go, so a thread finds its id
// exactly while it holds the lock. Any other id it may see stale sends it to
// the mutex, as it should.
class CriticalSectionImpl {
public:
    CriticalSectionImpl() = default;
    CriticalSectionImpl(const CriticalSectionImpl&) = delete;
    CriticalSectionImpl& operator=(const CriticalSectionImpl&) = delete;

    void enter()
    {
        const Owner self = currentThread();
        if (ownedBy(self))
            return;
        m_mutex.lock();
        take(self);
    }

    bool tryEnter()
    {
        const Owner self = currentThread();
        if (ownedBy(self))
            return true;
        if (!m_mutex.try_lock())
            return false;
        take(self);
        return true;
    }

    // Only by the thread that entered, once for every enter.
    void leave()
    {
        if (--m_depth != 0)
            return;
        m_owner.store(Owner(), std::memory_order_relaxed);
        m_mutex.unlock();
    }

private:
#if __has_builtin(__builtin_thread_pointer)
    using Owner = const void*;
    static Owner currentThread() { return __builtin_thread_pointer(); }
#else
    using Owner = std::thread::id;
    static Owner currentThread() { return std::this_thread::get_id(); }
#endif

    // Counts one more entry when self holds the lock already.
    bool ownedBy(Owner self)
    {
        if (m_owner.load(std::memory_order_relaxed) != self)
            return false;
        ++m_depth;
        return true;
    }

    void take(Owner self)
    {
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    std::mutex m_mutex;
    std::atomic<Owner> m_owner{Owner()};
    unsigned m_depth = 0; // touched only by the owner
};

} // namespace platform
