#pragma once

#include <cstdint>

namespace platform {

// A monotonic high-resolution counter and its rate in counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Replaces the counter's source (counts at PerformanceFrequency()), so that
// tests can move time at will; null restores the monotonic clock.
using PerformanceCounterSource = int64_t (*)();
void SetPerformanceCounterSource(PerformanceCounterSource source);

} // namespace platform
