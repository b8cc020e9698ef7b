#include "platform/WorkerPool.h"

#include "platform/WorkerThread.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace platform {

WorkerPool::WorkerPool(std::size_t threads, int priority)
    : m_bound(threads ? threads : std::max(1u, std::thread::hardware_concurrency())), m_priority(priority)
{
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

bool WorkerPool::submit(std::unique_ptr<Job> job)
{
    if (!job)
        return false;
    std::unique_lock lock(m_mutex);
    if (m_stopped)
        return false;
    // A thread more when the waiting ones are all spoken for.
    if (m_jobs.size() >= m_idle && m_threads.size() < m_bound) {
        try {
            auto thread = std::make_unique<WorkerThread>(
                [this] {
                    work();
                    return 0u;
                },
                m_priority);
            thread->resume();
            m_threads.push_back(std::move(thread));
        } catch (const std::system_error&) {
            // The threads already running take the job; with none it is refused.
            if (m_threads.empty()) {
                lock.unlock();
                return false;
            }
        }
    }
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
    return true;
}

void WorkerPool::shutdown()
{
    std::deque<std::unique_ptr<Job>> dropped;
    std::vector<std::unique_ptr<WorkerThread>> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_jobs);
        threads.swap(m_threads);
        m_wake.notify_all();
    }
    dropped.clear();
    // Each thread's destructor waits for it to finish its job and leave.
    threads.clear();
}

std::size_t WorkerPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads.size();
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
        --m_idle;
        if (m_stopped)
            return;
        std::unique_ptr<Job> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job->run();
        job.reset();
        lock.lock();
    }
}

} // namespace platform
