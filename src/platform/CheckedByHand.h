#pragma once

// Code that tells the thread checker itself what it reads and writes: under
// the checker it is compiled without the checker's own instrumentation and
// calls the checker's entry points, which neither compiler declares in a
// header of its own. Other builds compile it as it stands.
#if defined(__SANITIZE_THREAD__)
#include <cstdint>

#define KVZ_CHECKED_BY_HAND __attribute__((no_sanitize_thread))
extern "C" void __tsan_read_range(const void* address, unsigned long size);
extern "C" void __tsan_write_range(void* address, unsigned long size);
extern "C" void __tsan_atomic32_store(volatile std::uint32_t* address, std::uint32_t value, int order);
#else
#define KVZ_CHECKED_BY_HAND
#endif
