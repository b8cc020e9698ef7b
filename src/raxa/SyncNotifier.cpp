#include "raxa/SyncNotifier.h"

#include <chrono>
#include <utility>

namespace raxa {

SyncNotifier::~SyncNotifier()
{
    stop();
}

void SyncNotifier::start(std::function<void()> poll)
{
    const std::lock_guard lock(m_mutex);
    m_running = true;
    m_threads.emplace_back([this, poll = std::move(poll)] {
        std::unique_lock wait(m_mutex);
        while (m_running) {
            wait.unlock();
            poll();
            wait.lock();
            m_wake.wait_for(wait, std::chrono::milliseconds(kPollingMilliseconds), [this] { return !m_running; });
        }
    });
}

void SyncNotifier::stop()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    // A callback that switches notification off runs on one of the threads:
    // that one ends by itself once the callback returns.
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

bool SyncNotifier::running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

} // namespace raxa
