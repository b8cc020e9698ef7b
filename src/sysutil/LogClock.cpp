#include "sysutil/LogClock.h"

#include <ctime>

namespace {

LogClock::Source& source()
{
    static LogClock::Source s;
    return s;
}

uint32_t systemTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

} // namespace

SYSTEMTIME LogClock::localTime()
{
    return source().localTime ? source().localTime() : platform::GetLocalTime();
}

SYSTEMTIME LogClock::utcTime()
{
    return source().utcTime ? source().utcTime() : platform::GetSystemTime();
}

uint32_t LogClock::tickCount()
{
    return source().tickCount ? source().tickCount() : systemTickCount();
}

void LogClock::setSource(Source s)
{
    source() = std::move(s);
}

void LogClock::reset()
{
    source() = Source{};
}
