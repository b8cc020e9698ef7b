#include "platform/SystemTime.h"

#include <ctime>

namespace platform {

namespace {

SYSTEMTIME fromTimespec(const timespec& now, bool local)
{
    std::tm parts{};
    if (local)
        localtime_r(&now.tv_sec, &parts);
    else
        gmtime_r(&now.tv_sec, &parts);
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    st.wDay = static_cast<uint16_t>(parts.tm_mday);
    st.wHour = static_cast<uint16_t>(parts.tm_hour);
    st.wMinute = static_cast<uint16_t>(parts.tm_min);
    // A leap second would read as 60, which no SYSTEMTIME holds.
    st.wSecond = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return st;
}

timespec realtimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

} // namespace

SYSTEMTIME GetLocalTime()
{
    return fromTimespec(realtimeNow(), true);
}

SYSTEMTIME GetSystemTime()
{
    return fromTimespec(realtimeNow(), false);
}

} // namespace platform
