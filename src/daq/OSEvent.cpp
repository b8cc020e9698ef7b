#include "daq/OSEvent.h"

namespace daq {

void OSEvent::signal()
{
    std::lock_guard lock(mutex_);
    signalled_ = true;
    changed_.notify_one();
}

bool OSEvent::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

void OSEvent::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

} // namespace daq
