#pragma once

#include <ctime>

// A point in time as seconds since 1 January 1970 00:00 UTC, read and
// built in local time (daylight saving left to the C library). Times from
// 1970 to the end of the year 3000 (UTC) are representable.
class CTime {
public:
    CTime() = default;
    // A value outside the representable span raises COleException with
    // E_INVALIDARG.
    explicit CTime(std::time_t time);
    // Local time. Raises COleException with E_FAIL when the year is before
    // 1900, the month outside 1 to 12 or the day outside 1 to 31, and with
    // E_INVALIDARG when the time cannot be represented. Days past the end of
    // the month run on into the next (31 April is 1 May).
    CTime(int year, int month, int day, int hour, int minute, int second);

    // The current local time of the process clock (COleDateTime::GetLocalTime).
    static CTime GetCurrentTime();

    std::time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    bool operator==(const CTime& other) const { return m_time == other.m_time; }
    bool operator!=(const CTime& other) const { return m_time != other.m_time; }
    bool operator<(const CTime& other) const { return m_time < other.m_time; }
    bool operator>(const CTime& other) const { return m_time > other.m_time; }
    bool operator<=(const CTime& other) const { return m_time <= other.m_time; }
    bool operator>=(const CTime& other) const { return m_time >= other.m_time; }

private:
    std::tm local() const;

    std::time_t m_time = 0;
};
