#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A thread that starts suspended and runs its body once resumed. Its
// priority (-2 lowest .. 2 highest) is recorded and applied as a nice value
// of the thread: raising it fully needs privileges this process may lack,
// and without them it is raised as far as the process's nice limit
// (RLIMIT_NICE) allows; no real-time class is ever used. The idle priority
// runs the thread at nice 19, the smallest share a normal thread gets:
// SCHED_IDLE would let a busy machine hold its work back for good. It ends only on
// its own, when its body returns (bodies look at stopRequested or at their
// own events); there is no forced termination, and the destructor waits.
class WorkerThread {
public:
    static constexpr int kPriorityIdle = -15;
    static constexpr int kPriorityLowest = -2;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityHighest = 2;

    WorkerThread(std::function<unsigned()> body, int priority);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Lets the body run; false when it was already resumed.
    bool resume();
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    // True once the body has returned, waiting up to milliseconds for it
    // (< 0 without end). A suspended thread that is never resumed ends
    // without running its body once a stop has been requested.
    bool join(int milliseconds);
    int priority() const { return m_priority; }
    // Whether the thread's own priority call succeeded; false until the
    // resumed thread has made it (it is made before the body runs).
    bool priorityApplied() const { return m_priorityApplied; }
    // The body's result; 0 before it has returned.
    unsigned exitCode() const { return m_exitCode; }
    // What a watcher reads while the thread may still run: kStillActive
    // until the thread has ended (suspended or running), then the body's result.
    static constexpr unsigned kStillActive = 259;
    unsigned exitState() const { return m_finished ? m_exitCode.load() : kStillActive; }

private:
    void run(std::function<unsigned()> body);

    const int m_priority;
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_exitCode{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_priorityApplied{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_resumed = false;
    bool m_ended = false;
    std::thread m_thread;
};

} // namespace platform
