#pragma once

#include <cstdint>

namespace platform {

// Never returned for a live thread; stands for "no thread".
inline constexpr uint32_t kNoThreadId = 0xFFFFFFFFu;

// The operating system's id of the calling thread, unique among live threads.
uint32_t CurrentThreadId();

} // namespace platform
