#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform::avi {

// The time base of the media players, in seconds: the steady clock, or a
// clock that only moves when a test advances it. A player listens to its
// clock so that an advance wakes it at once; with the steady clock it waits
// for its deadlines instead.
class MediaClock {
public:
    // The steady clock, shared by every player that is given no other.
    static std::shared_ptr<MediaClock> steady();
    static std::shared_ptr<MediaClock> manual();

    double now() const;
    bool isManual() const { return m_manual; }
    // A manual clock moves forward and wakes its listeners; the steady one
    // ignores it.
    void advance(double seconds);

    // The listener runs on the advancing thread; removing it waits for a
    // call in progress.
    std::uint64_t addListener(std::function<void()> listener);
    void removeListener(std::uint64_t id);

    // The clock that players made from now on use; null gives the steady one.
    static void setDefault(std::shared_ptr<MediaClock> clock);
    static std::shared_ptr<MediaClock> current();

private:
    explicit MediaClock(bool manual) : m_manual(manual) {}

    const bool m_manual;
    // The time and the listeners have locks of their own: a listener may
    // take its player's lock, under which the player reads the time.
    mutable std::mutex m_timeLock;
    double m_manualNow = 0.0;
    std::mutex m_listenerLock;
    std::uint64_t m_nextListener = 1;
    std::map<std::uint64_t, std::function<void()>> m_listeners;
};

} // namespace platform::avi
