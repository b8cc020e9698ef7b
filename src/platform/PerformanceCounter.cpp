#include "platform/PerformanceCounter.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::atomic<PerformanceCounterSource> g_source{&monotonicNanoseconds};

} // namespace

int64_t PerformanceCounter()
{
    return g_source.load(std::memory_order_relaxed)();
}

int64_t PerformanceFrequency()
{
    return 1000000000LL;
}

void SetPerformanceCounterSource(PerformanceCounterSource source)
{
    g_source.store(source ? source : &monotonicNanoseconds, std::memory_order_relaxed);
}

} // namespace platform
