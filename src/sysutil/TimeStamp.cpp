#include "sysutil/TimeStamp.h"

#include "platform/PerformanceCounter.h"

#include <ctime>

double TimeStamp::g_ratio = 0.0;
int64_t TimeStamp::g_start = 0;
uint64_t TimeStamp::g_time = 0;

namespace {

// The local wall clock as a file time (100-ns units since 1601, local zone).
uint64_t localFileTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    localtime_r(&now.tv_sec, &parts);
    const int64_t localSeconds = static_cast<int64_t>(now.tv_sec) + parts.tm_gmtoff;
    return platform::kFileTimeUnixEpoch + static_cast<uint64_t>(localSeconds) * 10000000ull
        + static_cast<uint64_t>(now.tv_nsec) / 100u;
}

// Negative values wrap like the integer forms instead of leaving the range.
uint64_t toUnits(double units)
{
    return units < 0 ? static_cast<uint64_t>(static_cast<int64_t>(units)) : static_cast<uint64_t>(units);
}

const bool initialized = TimeStamp::Initialize();

} // namespace

TimeStamp TimeStamp::of(uint64_t value)
{
    ULARGE_INTEGER v;
    v.QuadPart = value;
    return TimeStamp(v);
}

bool TimeStamp::Initialize()
{
    g_ratio = static_cast<double>(platform::PerformanceFrequency()) / 10000000.0;
    g_start = platform::PerformanceCounter();
    g_time = localFileTimeNow();
    return true;
}

TimeStamp TimeStamp::Now()
{
    // The anchor is added as an integer: a double cannot hold a file time
    // to the unit.
    const double elapsed = static_cast<double>(platform::PerformanceCounter() - g_start) / g_ratio;
    return of(g_time + static_cast<uint64_t>(static_cast<int64_t>(elapsed + 0.5)));
}

TimeStamp TimeStamp::FromMicroseconds(int value)
{
    return of(static_cast<uint64_t>(static_cast<int64_t>(value) * 10));
}

TimeStamp TimeStamp::FromMilliseconds(int value)
{
    return of(static_cast<uint64_t>(static_cast<int64_t>(value) * 10000));
}

TimeStamp TimeStamp::FromMicroseconds(double value)
{
    return of(toUnits(value * 10 + 0.5));
}

TimeStamp TimeStamp::FromMilliseconds(double value)
{
    return of(toUnits(value * 10000 + 0.5));
}

TimeStamp TimeStamp::FromNanoseconds(uint64_t value)
{
    return of(value / 100);
}

FILETIME TimeStamp::ToFileTime() const
{
    return FILETIME{static_cast<uint32_t>(m_value), static_cast<uint32_t>(m_value >> 32)};
}

SYSTEMTIME TimeStamp::ToSystemTime() const
{
    return platform::FileTimeToSystemTime(ToFileTime());
}
