/*
 * Keeps std::thread objects in one process-wide registry under plain numbers. Starting a thread
 * files it under the next number, and joining takes the entry out and waits. Entries that nobody
 * joined are collected by a later start or when the registry is destroyed. One mutex guards the
 * map and the counter, and it is released before any wait.
 */
#include "platform/Thread.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Stays 0 on threads not started here; handles begin at 1, so it matches none of them.
thread_local unsigned long t_ownHandle = 0;

struct Started {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

class ThreadRegistry {
public:
    ~ThreadRegistry()
    {
        std::map<unsigned long, Started> left;
        {
            std::lock_guard lock(m_mutex);
            left.swap(m_threads);
        }
        // Joined without the mutex, which a thread still running may need before it can end.
        for (auto& [handle, started] : left)
            started.thread.join();
    }

    unsigned long start(ThreadFunction function, void* argument)
    {
        // Must come before the lock below, as it takes the same non-recursive mutex.
        reapFinished();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(m_mutex);
        const unsigned long handle = m_next++;
        try {
            std::thread thread([function, argument, finished, handle] {
                t_ownHandle = handle;
                function(argument);
                // Set last, so reapFinished waits only for threads whose function has returned.
                finished->store(true);
            });
            m_threads.emplace(handle, Started{std::move(thread), finished});
        } catch (const std::system_error&) {
            return kInvalidThreadHandle;
        }
        return handle;
    }

    bool join(unsigned long handle)
    {
        Started started;
        {
            std::lock_guard lock(m_mutex);
            // With m_next at 4 only 1 to 3 pass, which also refuses kInvalidThreadHandle. A thread
            // cannot wait for itself.
            if (handle == 0 || handle >= m_next || handle == t_ownHandle)
                return false;
            auto it = m_threads.find(handle);
            if (it == m_threads.end())
                return true; // ended and already joined
            // Taken out under the lock, so only one caller gets to join the std::thread.
            started = std::move(it->second);
            m_threads.erase(it);
        }
        started.thread.join();
        return true;
    }

private:
    // Keeps the registry from growing with threads that ended on their own.
    void reapFinished()
    {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_threads.begin(); it != m_threads.end();) {
                if (it->second.finished->load()) {
                    done.push_back(std::move(it->second.thread));
                    it = m_threads.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (std::thread& t : done)
            t.join();
    }

    std::mutex m_mutex;
    std::map<unsigned long, Started> m_threads;
    unsigned long m_next = 1;
};

ThreadRegistry& threadRegistry()
{
    static ThreadRegistry r;
    return r;
}

} // namespace

unsigned long startThread(ThreadFunction function, void* argument)
{
    if (!function)
        return kInvalidThreadHandle;
    return threadRegistry().start(function, argument);
}

bool joinThread(unsigned long handle)
{
    return threadRegistry().join(handle);
}

} // namespace platform
