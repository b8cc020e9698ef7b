#include "daq/DaqMonitor.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace daq {

namespace {

thread_local const DaqMonitor* currentMonitor = nullptr;

// The monitor only polls; it yields to the threads that move the data.
void lowerPriority()
{
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, std::min(nice + 2, 19));
}

} // namespace

DaqMonitor::DaqMonitor(const DaqDevice& device, DaqCallback callback, void* user, std::atomic<uint8_t>* running)
    : device_(), callback_(callback), user_(user), running_(running)
{
    device_.bind(device);
}

DaqMonitor::~DaqMonitor()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    wait();
}

void DaqMonitor::configure(const std::array<uint32_t, 4>& masks, bool freeRun)
{
    masks_ = masks;
    freeRun_ = freeRun;
}

void DaqMonitor::start()
{
    wait();
    active_ = true;
    thread_ = std::thread([this] { run(); });
}

void DaqMonitor::wait()
{
    if (thread_.joinable() && !isCurrentThread())
        thread_.join();
}

bool DaqMonitor::isCurrentThread() const
{
    return currentMonitor == this;
}

bool DaqMonitor::readFull(std::array<bool, 4>& full)
{
    return device_.buffersFull(full);
}

bool DaqMonitor::allInUseFull(const std::array<bool, 4>& full) const
{
    for (size_t b = 0; b < masks_.size(); ++b) {
        if (masks_[b] != 0 && !full[b])
            return false;
    }
    return true;
}

bool DaqMonitor::sleepUnlessQuitting()
{
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, kPollInterval, [this] { return quit_; });
}

void DaqMonitor::run()
{
    currentMonitor = this;
    lowerPriority();
    std::array<bool, 4> full{};
    bool ok = readFull(full);
    while (ok && !allInUseFull(full)) {
        ok = running_->load() != 0 && sleepUnlessQuitting() && readFull(full);
    }
    if (ok) {
        if (!freeRun_) {
            *running_ = 0;
            device_.registerWrite(kTargetMain, 1, 3);
        }
        if (callback_)
            callback_(user_, freeRun_ ? 1 : 0, eCallbackMonitor);
    }
    active_ = false;
}

} // namespace daq
