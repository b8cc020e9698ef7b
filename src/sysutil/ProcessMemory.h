#pragma once

#include <cstdint>

// The process's memory counters in the set the statistics lines print.
// Linux keeps no kernel pool quotas per process; those four read 0.
struct ProcessMemoryCounters {
    uint32_t pageFaultCount = 0;
    uint64_t peakWorkingSetSize = 0;     // VmHWM
    uint64_t workingSetSize = 0;         // VmRSS
    uint64_t quotaPeakPagedPoolUsage = 0;
    uint64_t quotaPagedPoolUsage = 0;
    uint64_t quotaPeakNonPagedPoolUsage = 0;
    uint64_t quotaNonPagedPoolUsage = 0;
    uint64_t pagefileUsage = 0;          // VmSize
    uint64_t peakPagefileUsage = 0;      // VmPeak
    uint64_t privateUsage = 0;           // VmData + VmStk
};

// From /proc/self; false (and zeros) when it cannot be read.
bool readProcessMemoryCounters(ProcessMemoryCounters& counters);
