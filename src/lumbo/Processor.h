#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace lumbo {

class Displays;

// Turns the newest frames of every display into images. Sleeps until the
// collector wakes it; a wake-up while it processes is not queued, since the
// collector only wakes it when the displays' lock is free.
class Processor : public QThread {
public:
    Processor() = default;
    ~Processor() override;

    void SetDisplays(Displays* displays) { m_displays = displays; }
    void Wake();
    // Ends the loop and joins the thread.
    void Finish();
    bool IsRunning() const { return m_running; }

protected:
    void run() override;

private:
    std::atomic<Displays*> m_displays{nullptr};
    // Standard ones rather than Qt's, so the thread checker sees the hand-off
    // (Qt is not built for it).
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    // Guarded by m_wakeMutex: a wake-up given before the thread reached its
    // wait, which a bare wait condition would lose.
    bool m_pending = false;
    bool m_stop = false;
    std::atomic<bool> m_running{false};
};

} // namespace lumbo
