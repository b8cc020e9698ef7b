#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

// A signal that threads wait for. A manual-reset event stays signalled
// until reset; an auto-reset event releases one waiter and resets itself.
class Event {
public:
    Event(bool manualReset, bool initialState);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // milliseconds < 0 waits without end, 0 only looks. True when signalled.
    bool wait(int milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};

} // namespace platform
