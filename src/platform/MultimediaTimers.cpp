#include "platform/MultimediaTimers.h"

#include <algorithm>

namespace platform {

MultimediaTimers::~MultimediaTimers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_timers.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

MultimediaTimers& MultimediaTimers::instance()
{
    static MultimediaTimers timers;
    return timers;
}

unsigned MultimediaTimers::setEvent(unsigned delayMs, unsigned resolutionMs, Callback callback, bool periodic)
{
    (void)resolutionMs;
    if (delayMs == 0 || !callback)
        return 0;
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return 0;
    const unsigned id = m_nextId++;
    if (m_nextId == 0)
        m_nextId = 1;
    const std::chrono::milliseconds period(delayMs);
    m_timers[id] = Timer{std::chrono::steady_clock::now() + period, period, periodic, std::move(callback)};
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_changed.notify_all();
    return id;
}

bool MultimediaTimers::killEvent(unsigned id)
{
    std::unique_lock lock(m_mutex);
    const bool known = m_timers.erase(id) > 0;
    if (std::this_thread::get_id() != m_thread.get_id())
        m_changed.wait(lock, [&] { return m_running != id; });
    m_changed.notify_all();
    return known;
}

void MultimediaTimers::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_timers.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                           [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
        // A copy: the timer may go while the thread waits.
        const TimePoint due = next->second.due;
        if (std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        const unsigned id = next->first;
        Callback callback = next->second.callback;
        if (next->second.periodic)
            next->second.due += next->second.period;
        else
            m_timers.erase(next);
        m_running = id;
        lock.unlock();
        callback(id);
        lock.lock();
        m_running = 0;
        m_changed.notify_all();
    }
}

} // namespace platform
