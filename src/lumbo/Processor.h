#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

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
    QMutex m_wakeMutex;
    QWaitCondition m_wake;
    // Guarded by m_wakeMutex: a wake-up given before the thread reached its
    // wait, which a bare wait condition would lose.
    bool m_pending = false;
    bool m_stop = false;
    std::atomic<bool> m_running{false};
};

} // namespace lumbo
