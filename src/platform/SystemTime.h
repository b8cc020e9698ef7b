#pragma once

#include <cstdint>

// The broken-down time record that the system's interfaces pass around.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek; // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

namespace platform {

SYSTEMTIME GetLocalTime();
SYSTEMTIME GetSystemTime(); // UTC

} // namespace platform
