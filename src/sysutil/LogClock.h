#pragma once

#include "platform/SystemTime.h"

#include <cstdint>
#include <functional>

// The clocks the logger reads: local time for line stamps and the session
// folders, UTC for record stamps and the purge cut-off, and the millisecond
// tick count for record delays. Tests replace them to reach midnight or a
// purge date without waiting; set them only while nothing logs.
class LogClock {
public:
    struct Source {
        std::function<SYSTEMTIME()> localTime;
        std::function<SYSTEMTIME()> utcTime;
        std::function<uint32_t()> tickCount;
    };

    static SYSTEMTIME localTime();
    static SYSTEMTIME utcTime();
    // Milliseconds since the system started, wrapping at 2^32.
    static uint32_t tickCount();

    // An empty function keeps the system's clock for that reading.
    static void setSource(Source source);
    static void reset();
};
