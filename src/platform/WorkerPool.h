#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class WorkerThread;

// A few worker threads of one priority that run jobs in the order given,
// each job once, on whichever thread is free. Threads are started as jobs
// need them, up to the bound, and live until shutdown.
class WorkerPool {
public:
    // What a thread runs. A job the pool never reaches is destroyed unrun,
    // so a job frees what it holds in its destructor.
    class Job {
    public:
        virtual ~Job() = default;
        virtual void run() = 0;
    };

    // threads 0 takes the number of hardware threads.
    WorkerPool(std::size_t threads, int priority);
    // Shuts down.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the job; false (the job is destroyed unrun) once shut down or
    // when no thread can be started.
    bool submit(std::unique_ptr<Job> job);
    // Any callable, moved into the pool: lambdas that own what they carry.
    template <typename Function>
    bool submit(Function function)
    {
        return submit(std::unique_ptr<Job>(new FunctionJob<Function>(std::move(function))));
    }
    // Takes no further job, destroys the queued ones unrun and waits for the
    // running ones. Never from a job of the pool.
    void shutdown();

    std::size_t bound() const { return m_bound; }
    // Threads started so far.
    std::size_t threadCount() const;

private:
    template <typename Function>
    class FunctionJob : public Job {
    public:
        explicit FunctionJob(Function function) : m_function(std::move(function)) {}
        void run() override { m_function(); }

    private:
        Function m_function;
    };

    void work();

    const std::size_t m_bound;
    const int m_priority;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_jobs;
    std::vector<std::unique_ptr<WorkerThread>> m_threads;
    std::size_t m_idle = 0;
    bool m_stopped = false;
};

} // namespace platform
