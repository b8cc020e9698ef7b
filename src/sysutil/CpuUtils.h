#pragma once

#include <cstdint>

// Free memory and processor usage of the machine, from /proc.
namespace CpuUtils {

// Available physical memory in MiB, and in load the share of physical memory
// in use in per cent; 0 and 100 when /proc/meminfo cannot be read.
uint64_t GetFreeMemory(unsigned long& load);

// Takes the first processor-time sample on its first call; later calls do nothing.
void InitIfNot();

// Busy share of the processors in per cent since the previous sample, then
// takes a new sample; -1 when there was no sample yet. One thread samples.
int GetUsage();

} // namespace CpuUtils
