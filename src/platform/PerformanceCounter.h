#pragma once

#include <cstdint>

namespace platform {

// A monotonic high-resolution counter and its rate in counts per second.
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

} // namespace platform
