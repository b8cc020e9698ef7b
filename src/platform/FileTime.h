#pragma once

#include "platform/SystemTime.h"

#include <cstdint>

// A count of 100-ns units since 1601-01-01, split in two 32-bit halves.
struct FILETIME {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
};

union ULARGE_INTEGER {
    struct {
        uint32_t LowPart;
        uint32_t HighPart;
    } u;
    uint64_t QuadPart;
};

namespace platform {

// 100-ns units between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

// The calendar fields of a file time, with no time-zone change.
SYSTEMTIME FileTimeToSystemTime(const FILETIME& time);
FILETIME SystemTimeToFileTime(const SYSTEMTIME& time);

} // namespace platform
