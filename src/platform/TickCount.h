#pragma once

#include <cstdint>

// The millisecond tick counter of the action dispatch and of the message
// layer's time stamps: a 32-bit count that wraps after about 49.7 days, so
// differences of two readings are taken as unsigned 32-bit numbers.
class TickCount {
public:
    using Source = uint32_t (*)();

    TickCount() = delete;

    static uint32_t Now();

    // Replaces the counter, for tests that need to place readings around the
    // wrap or age messages; null restores the system's monotonic clock.
    static void SetSource(Source source);
};
