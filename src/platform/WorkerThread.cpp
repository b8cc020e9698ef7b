#include "platform/WorkerThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// The lowest nice value this process may give its threads without
// privileges: 20 less the soft RLIMIT_NICE, which holds 20 - nice.
int unprivilegedFloor()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return 20;
    return 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
}

// Each step of priority is two steps of nice value, the way the scheduler
// weighs them roughly alike. A raise that needs privileges the process
// lacks goes as far as its nice limit allows, never below where the thread
// started: the best an unprivileged process can have. True when the nice
// value asked for was set (a raise cut short by the limit is false).
bool applyPriority(int priority)
{
    const auto self = static_cast<id_t>(gettid());
    if (priority == WorkerThread::kPriorityIdle)
        return setpriority(PRIO_PROCESS, self, 19) == 0;
    const int wanted = -2 * priority;
    if (wanted == 0)
        return true;
    if (setpriority(PRIO_PROCESS, self, wanted) == 0)
        return true;
    if (wanted > 0)
        return false;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    const int best = std::max(wanted, unprivilegedFloor());
    if (errno == 0 && best < current)
        (void)setpriority(PRIO_PROCESS, self, best);
    return false;
}

} // namespace

WorkerThread::WorkerThread(std::function<unsigned()> body, int priority)
    : m_priority(priority)
{
    m_thread = std::thread([this, body = std::move(body)]() mutable { run(std::move(body)); });
}

WorkerThread::~WorkerThread()
{
    requestStop();
    {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

bool WorkerThread::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_resumed)
        return false;
    m_resumed = true;
    m_changed.notify_all();
    return true;
}

bool WorkerThread::join(int milliseconds)
{
    {
        std::unique_lock lock(m_mutex);
        const auto ended = [this] { return m_ended; };
        if (milliseconds < 0)
            m_changed.wait(lock, ended);
        else if (!m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended))
            return false;
    }
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

void WorkerThread::run(std::function<unsigned()> body)
{
    bool resumed = false;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_resumed || m_stop; });
        resumed = m_resumed;
    }
    if (resumed) {
        m_priorityApplied = applyPriority(m_priority);
        m_exitCode = body();
    }
    m_finished = true;
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

} // namespace platform
