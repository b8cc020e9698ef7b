/*
 * Runs one background thread that claims chunks from the same atomic counter as the caller. offer
 * publishes a task under the mutex, and loop takes each offer at most once by its number. close
 * withdraws the task and waits until the helper has let go of it.
 */
#include "imgchain/HelperThread.h"

#include "platform/ThreadCpuClocks.h"

#include <system_error>

HelperThread::~HelperThread()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HelperThread::offer(const void* task, int chunks, Call call)
{
    std::unique_lock lock(m_mutex);
    // Reset even when no thread can start, because the caller's own loop in run draws from this
    // counter too.
    m_next.store(0);
    if (!m_thread.joinable() && !m_failed) {
        try {
            m_thread = std::thread([this] {
                const platform::ThreadCpuClocks::Enrolment cpu("helper");
                loop();
            });
        } catch (const std::system_error&) {
            m_failed = true;
        }
    }
    if (m_failed)
        return;
    m_task = task;
    m_call = call;
    m_chunks = chunks;
    m_open = true;
    ++m_offer;
    lock.unlock();
    m_changed.notify_all();
}

void HelperThread::close()
{
    std::unique_lock lock(m_mutex);
    m_open = false;
    // The task pointer refers to the caller's object, so run must not return while the helper may
    // still call it.
    m_changed.wait(lock, [this] { return !m_helping; });
}

void HelperThread::loop()
{
    std::uint64_t taken = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || (m_open && m_offer != taken); });
        if (m_stop)
            return;
        taken = m_offer;
        m_helping = true;
        const void* task = m_task;
        const Call call = m_call;
        const int chunks = m_chunks;
        lock.unlock();
        for (int chunk = m_next.fetch_add(1); chunk < chunks; chunk = m_next.fetch_add(1))
            call(task, chunk, 1);
        lock.lock();
        m_helping = false;
        m_changed.notify_all();
    }
}
