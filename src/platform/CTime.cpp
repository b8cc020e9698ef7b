/*
 * Converts between local calendar fields and seconds since 1970, using mktime one way and
 * localtime_r the other. Both constructors check the span, and the getters break the stored value
 * down again on each call.
 */
#include "platform/CTime.h"

#include "platform/DateTime.h"
#include "platform/OleException.h"

namespace {

// 31 December 3000 23:59:59 UTC.
constexpr std::time_t kLastRepresentableTime = 32535215999;

bool representableTime(std::time_t time)
{
    return time >= 0 && time <= kLastRepresentableTime;
}

} // namespace

CTime::CTime(std::time_t time)
    : m_time(time)
{
    if (!representableTime(time))
        throw COleException(E_INVALIDARG);
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second)
{
    // Years 1900 to 1969 pass here but normally fail the span check below. Hours, minutes and
    // seconds are not checked, so mktime carries them over: hour 25 becomes 1 o'clock the next
    // day.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        throw COleException(E_FAIL);
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets the C library decide whether daylight saving applies.
    fields.tm_isdst = -1;
    const std::time_t time = std::mktime(&fields);
    if (time == static_cast<std::time_t>(-1) || !representableTime(time))
        throw COleException(E_INVALIDARG);
    m_time = time;
}

CTime CTime::GetCurrentTime()
{
    const SYSTEMTIME now = COleDateTime::GetLocalTime();
    return CTime(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

std::tm CTime::local() const
{
    std::tm fields{};
    // Fills the caller's structure, not a shared static one.
    localtime_r(&m_time, &fields);
    return fields;
}

int CTime::GetYear() const { return local().tm_year + 1900; }
int CTime::GetMonth() const { return local().tm_mon + 1; }
int CTime::GetDay() const { return local().tm_mday; }
int CTime::GetHour() const { return local().tm_hour; }
int CTime::GetMinute() const { return local().tm_min; }
int CTime::GetSecond() const { return local().tm_sec; }
