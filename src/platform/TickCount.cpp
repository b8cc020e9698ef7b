/*
 * Reads the tick count through an atomic function pointer, so the source can be swapped while
 * other threads read.
 */
#include "platform/TickCount.h"

#include <atomic>
#include <chrono>

namespace {

uint32_t MonotonicMilliseconds()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits: 4294967297 ms reads as 1.
    return static_cast<uint32_t>(ms);
}

// Constant-initialised, so it is usable from any library's static initialisation.
std::atomic<TickCount::Source> g_source{&MonotonicMilliseconds};

} // namespace

uint32_t TickCount::Now()
{
    return g_source.load(std::memory_order_relaxed)();
}

void TickCount::SetSource(Source source)
{
    g_source.store(source ? source : &MonotonicMilliseconds, std::memory_order_relaxed);
}
