/*
 * Gives media players their time, either from the system's steady clock or from a counter that
 * advance moves. An advance first changes the time under one lock, then calls the listeners under
 * another. The default clock is a replaceable hook, with the shared steady clock standing in when
 * it is empty.
 */
#include "platform/avi/MediaClock.h"

#include "platform/SwappableHook.h"

#include <chrono>
#include <utility>

namespace platform::avi {

namespace {

platform::SwappableHook<std::shared_ptr<MediaClock>>& defaultMediaClock()
{
    static platform::SwappableHook<std::shared_ptr<MediaClock>> clock;
    return clock;
}

} // namespace

std::shared_ptr<MediaClock> MediaClock::steady()
{
    static const std::shared_ptr<MediaClock> clock(new MediaClock(false));
    return clock;
}

std::shared_ptr<MediaClock> MediaClock::manual()
{
    return std::shared_ptr<MediaClock>(new MediaClock(true));
}

double MediaClock::now() const
{
    if (!m_manual)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> guard(m_timeLock);
    return m_manualNow;
}

// The time lock is released before the listeners run, so they can read the new time. The listener
// lock is held during the calls and is not recursive: a listener must not add or remove listeners.
void MediaClock::advance(double seconds)
{
    if (!m_manual)
        return;
    {
        std::lock_guard<std::mutex> guard(m_timeLock);
        m_manualNow += seconds;
    }
    std::lock_guard<std::mutex> guard(m_listenerLock);
    for (const auto& entry : m_listeners)
        entry.second();
}

std::uint64_t MediaClock::addListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_listeners.emplace(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void MediaClock::removeListener(std::uint64_t id)
{
    std::lock_guard<std::mutex> guard(m_listenerLock);
    m_listeners.erase(id);
}

void MediaClock::setDefault(std::shared_ptr<MediaClock> clock)
{
    defaultMediaClock().set(std::move(clock));
}

std::shared_ptr<MediaClock> MediaClock::current()
{
    std::shared_ptr<MediaClock> clock = defaultMediaClock().get();
    return clock ? clock : steady();
}

} // namespace platform::avi
