#include "Patient/ExportThreads.h"

#include "platform/WorkerThread.h"

#include <list>
#include <memory>
#include <mutex>

namespace {

std::mutex& threadsLock()
{
    static std::mutex lock;
    return lock;
}

std::list<std::unique_ptr<platform::WorkerThread>>& threads()
{
    static std::list<std::unique_ptr<platform::WorkerThread>> all;
    return all;
}

void dropEnded(std::list<std::unique_ptr<platform::WorkerThread>>& all)
{
    all.remove_if([](const std::unique_ptr<platform::WorkerThread>& thread) { return thread->join(0); });
}

} // namespace

void ExportThreads::start(std::function<unsigned()> body, int priority)
{
    auto thread = std::make_unique<platform::WorkerThread>(std::move(body), priority);
    thread->resume();
    std::lock_guard<std::mutex> guard(threadsLock());
    dropEnded(threads());
    threads().push_back(std::move(thread));
}

void ExportThreads::joinAll()
{
    std::list<std::unique_ptr<platform::WorkerThread>> all;
    {
        std::lock_guard<std::mutex> guard(threadsLock());
        all.swap(threads());
    }
    for (const auto& thread : all)
        thread->join(-1);
}

int ExportThreads::running()
{
    std::lock_guard<std::mutex> guard(threadsLock());
    dropEnded(threads());
    return static_cast<int>(threads().size());
}
