/*
 * Builds a waitable flag from a mutex and a condition variable. set raises the flag and wakes
 * waiters, and wait tests the flag under the lock before sleeping, so a signal set before the wait
 * begins is not lost.
 */
#include "platform/Event.h"

#include <chrono>

namespace platform {

Event::Event(bool manualReset, bool initialState)
    : m_manualReset(manualReset)
    , m_signalled(initialState)
{
}

void Event::set()
{
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
    }
    if (m_manualReset)
        m_changed.notify_all();
    else
        m_changed.notify_one();
}

void Event::reset()
{
    std::lock_guard lock(m_mutex);
    m_signalled = false;
}

bool Event::wait(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    const auto signalled = [this] { return m_signalled; };
    if (milliseconds < 0) {
        m_changed.wait(lock, signalled);
    } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
        return false;
    }
    // The lock is still held, so of several threads racing for one signal a single one sees the
    // flag raised.
    if (!m_manualReset)
        m_signalled = false;
    return true;
}

} // namespace platform
