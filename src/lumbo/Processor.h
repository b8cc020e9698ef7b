#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumbo {

class Displays;

// Turns the newest frames of every display into images. Sleeps until the
// collector wakes it; a wake-up while it processes is not queued, since the
// collector only wakes it when the displays' lock is free.
// A standard thread rather than a QThread: the thread checker sees its start
// and join, where Qt's (not built for it) would read as races.
class Processor {
public:
    Processor() = default;
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    void SetDisplays(Displays* displays) { m_displays = displays; }
    // Starts the thread; does nothing while it runs.
    void Start();
    void Wake();
    // Ends the loop and joins the thread.
    void Finish();
    // Returns once the pass in progress and the one a wake-up already asked
    // for have ended: with no collector left to wake it, no display callback
    // comes after that. At once from the processing thread itself (a
    // display callback).
    void Settle();
    // From Start until Finish has joined the thread.
    bool IsRunning() const { return m_running; }

private:
    void run();

    std::atomic<Displays*> m_displays{nullptr};
    // Standard ones rather than Qt's, so the thread checker sees the hand-off
    // (Qt is not built for it).
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    // Guarded by m_wakeMutex: a wake-up given before the thread reached its
    // wait, which a bare wait condition would lose.
    bool m_pending = false;
    bool m_stop = false;
    // Guarded by m_wakeMutex: a pass is between its wake-up and its end.
    bool m_busy = false;
    std::condition_variable m_idle;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace lumbo
