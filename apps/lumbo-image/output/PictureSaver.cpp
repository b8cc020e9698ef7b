/*
 * Hands pictures from the caller to one worker thread through a bounded queue. offer() adds jobs,
 * run() takes them out in order and writes them with saveWhole(), and one mutex guards the queue,
 * flags, counts and failure text. A single condition variable serves every wait, so wake-ups go to
 * all waiters and each tests its own condition.
 */
#include "lumbo-image/output/PictureSaver.h"

#include "lumbo-image/output/Pictures.h"

#include <algorithm>
#include <utility>

namespace lumbo_image {

PictureSaver::PictureSaver(int capacity) : m_capacity(std::size_t(std::max(capacity, 1)))
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

PictureSaver::~PictureSaver()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread->wait();
}

bool PictureSaver::offer(QImage picture, std::filesystem::path path, bool wait)
{
    {
        std::unique_lock lock(m_mutex);
        // A failure ends this wait too, and the picture is then refused below.
        if (wait)
            m_changed.wait(lock, [&] { return m_jobs.size() < m_capacity || !m_failure.empty(); });
        if (m_jobs.size() >= m_capacity || !m_failure.empty()) {
            ++m_dropped;
            return false;
        }
        m_jobs.push_back({std::move(picture), std::move(path)});
    }
    m_changed.notify_all();
    return true;
}

void PictureSaver::drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
}

int PictureSaver::saved()
{
    std::lock_guard lock(m_mutex);
    return m_saved;
}

int PictureSaver::dropped()
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

std::string PictureSaver::failure()
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void PictureSaver::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        // An empty queue here means m_stop is set; jobs still queued at the stop are worked off
        // first.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        // Once a save has failed, pictures already queued are taken out unwritten, counted neither
        // as saved nor as dropped.
        const bool failedBefore = !m_failure.empty();
        // Encoding runs unlocked so that offer() can go on queueing; m_busy keeps drain() waiting
        // for this job, which has left the queue.
        lock.unlock();
        std::string reason;
        const bool written = !failedBefore && saveWhole(job.picture, job.path, reason);
        lock.lock();
        m_busy = false;
        if (written)
            ++m_saved;
        else if (m_failure.empty())
            m_failure = "cannot save " + job.path.string() + ": " + reason;
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
}

} // namespace lumbo_image
