#include "platform/PerformanceCounter.h"

#include <ctime>

namespace platform {

int64_t PerformanceCounter()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t PerformanceFrequency()
{
    return 1000000000LL;
}

} // namespace platform
