#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

// What a component that needs timed callbacks asks of a timer service, so
// that a test can stand in for the clock.
class ITimerService {
public:
    using Callback = std::function<void(unsigned id)>;
    virtual ~ITimerService() = default;
    // A one-shot or periodic timer; its id, 0 when it cannot be made.
    virtual unsigned setEvent(unsigned delayMs, unsigned resolutionMs, Callback callback, bool periodic) = 0;
    // False for an id that names no timer.
    virtual bool killEvent(unsigned id) = 0;
};

// Multimedia timers: callbacks on one timer thread, after a delay or every
// period, by id. The resolution is taken and not needed: the thread wakes
// at each due time. Killing a timer waits for a callback of it that is
// running (unless asked from that callback). The thread starts with the
// first timer and is joined when the object goes.
class MultimediaTimers : public ITimerService {
public:
    MultimediaTimers() = default;
    ~MultimediaTimers() override;
    MultimediaTimers(const MultimediaTimers&) = delete;
    MultimediaTimers& operator=(const MultimediaTimers&) = delete;

    // The process's timers.
    static MultimediaTimers& instance();

    unsigned setEvent(unsigned delayMs, unsigned resolutionMs, Callback callback, bool periodic) override;
    bool killEvent(unsigned id) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Timer {
        TimePoint due;
        std::chrono::milliseconds period;
        bool periodic;
        Callback callback;
    };

    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<unsigned, Timer> m_timers;
    unsigned m_nextId = 1;
    unsigned m_running = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace platform
