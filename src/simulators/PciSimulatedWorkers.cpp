#include "simulators/PciSimulatedWorkers.h"

#include "platform/ThreadCpuClocks.h"

#include <system_error>

namespace simulators {

PciSimulatedWorkers::PciSimulatedWorkers(int helpers)
{
    for (int h = 0; h < helpers; ++h) {
        try {
            threads_.emplace_back([this, part = h + 1] {
                const platform::ThreadCpuClocks::Enrolment cpu("board");
                serve(part);
            });
        } catch (const std::system_error&) {
            // Fewer helpers: the caller does their parts.
            break;
        }
    }
}

PciSimulatedWorkers::~PciSimulatedWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void PciSimulatedWorkers::run(const std::function<void(int)>& work)
{
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        busy_ = static_cast<int>(threads_.size());
        failure_ = nullptr;
        ++job_;
    }
    changed_.notify_all();
    std::exception_ptr own;
    try {
        work(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
    if (!own)
        own = failure_;
    lock.unlock();
    if (own)
        std::rethrow_exception(own);
}

void PciSimulatedWorkers::serve(int part)
{
    uint64_t done = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || job_ != done; });
        if (stop_)
            return;
        done = job_;
        const std::function<void(int)>& work = *work_;
        lock.unlock();
        std::exception_ptr failure;
        try {
            work(part);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !failure_)
            failure_ = failure;
        if (--busy_ == 0)
            changed_.notify_all();
    }
}

} // namespace simulators
