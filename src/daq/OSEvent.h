#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace daq {

// An auto-reset event: a signal stays set until one wait takes it.
class OSEvent {
public:
    void signal();
    // True when the signal was taken before the time-out.
    bool wait(std::chrono::milliseconds timeout);
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

} // namespace daq
