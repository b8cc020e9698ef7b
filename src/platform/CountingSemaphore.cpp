/*
 * Guards a bounded count with a mutex and lets waiters sleep on a condition variable until it is
 * positive.
 */
#include "platform/CountingSemaphore.h"

#include <algorithm>

namespace platform {

CountingSemaphore::CountingSemaphore(long initial, long maximum)
    : m_count(std::clamp(initial, 0L, std::max(maximum, 0L))), m_maximum(std::max(maximum, 0L))
{
}

bool CountingSemaphore::release(long n, long* previous)
{
    {
        std::lock_guard lock(m_mutex);
        // Subtracting from the maximum avoids the overflow that m_count + n could cause for a
        // large n.
        if (n < 1 || n > m_maximum - m_count)
            return false;
        if (previous)
            *previous = m_count;
        m_count += n;
    }
    // Several units may have been added, so more than one waiter may proceed.
    m_available.notify_all();
    return true;
}

bool CountingSemaphore::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_available.wait_for(lock, timeout, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

long CountingSemaphore::count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

} // namespace platform
