#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace raxa {

// The threads that poll the hardware's sync event. Each start adds one
// more; stop ends them all and joins them, so none outlives the driver
// and the collector it reads.
class SyncNotifier {
public:
    static constexpr int kPollingMilliseconds = 50;

    SyncNotifier() = default;
    ~SyncNotifier();
    SyncNotifier(const SyncNotifier&) = delete;
    SyncNotifier& operator=(const SyncNotifier&) = delete;

    // A thread that runs poll, then waits one polling period, until stopped.
    void start(std::function<void()> poll);
    void stop();
    bool running() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    std::vector<std::thread> m_threads;
};

} // namespace raxa
