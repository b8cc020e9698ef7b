#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// A counting semaphore with an upper bound: release adds n at once and is
// refused whole (the count unchanged) when that would pass the bound; wait
// takes one unit, giving up after a time-out.
class CountingSemaphore {
public:
    CountingSemaphore(long initial, long maximum);
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // False, and nothing added, for n < 1 or a count that would pass the bound.
    bool release(long n = 1, long* previous = nullptr);
    // True when a unit was taken within the time-out.
    bool wait(std::chrono::milliseconds timeout);
    long count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    long m_count;
    const long m_maximum;
};

} // namespace platform
