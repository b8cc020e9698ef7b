#pragma once

#include <chrono>
#include <ctime>

namespace kvztest {

// Processor time spent so far by the calling thread, or by the whole process.
// A bound on work measured in it holds however loaded the machine is, where a
// bound on wall-clock time fails once other programs take the cores.
inline std::chrono::nanoseconds threadProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

inline std::chrono::nanoseconds processProcessorTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace kvztest
