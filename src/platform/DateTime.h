#pragma once

#include "platform/SystemTime.h"

#include <string>

// A date and time of day kept as days since 1899-12-30 00:00 with the time of
// day as the fraction, plus a status. The typed values of the XML entity
// store only year, month, day, hour, minute and second; milliseconds are
// always 0. Years 100 to 9999 are representable.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default; // 1899-12-30 00:00:00, valid
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    // Milliseconds are dropped.
    explicit COleDateTime(const SYSTEMTIME& time);

    // The local time of the process clock: the system's unless a clock was
    // set. Tests set one to fix "now"; null gives the system's back. Set it
    // before the threads that read it start.
    using Clock = SYSTEMTIME (*)();
    static void SetClock(Clock clock);
    static SYSTEMTIME GetLocalTime();
    static COleDateTime GetCurrentTime();

    // Sets the six fields; numbers that do not form a real calendar date
    // and time leave the value 0 with status invalid. Returns 0 on success.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }

    // The day count; the fraction is the time of day (also for days before
    // the zero date, where the whole part is negative).
    double GetDays() const { return m_days; }

    // Spans are in days. Adding to a value that is not valid leaves it so.
    COleDateTime operator+(double days) const;
    COleDateTime operator-(double days) const;
    double operator-(const COleDateTime& other) const { return m_days - other.m_days; }

    // Equal: both valid and less than half a second apart
    // (kHalfSecondDays), or both null. Order: by the day count.
    static constexpr double kHalfSecondDays = 0.5 / 86400.0;
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const { return m_days < other.m_days; }
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return !(other < *this); }
    bool operator>=(const COleDateTime& other) const { return !(*this < other); }

    // -1 when the value is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // Reads "month/day/year" with an optional time "h:mm[:ss]" and an
    // optional "AM"/"PM", "year-month-day" with an optional time after a
    // blank or "T", or a time alone (then the date is the zero date).
    // Returns false and sets status invalid when the text is not a date.
    bool ParseDateTime(const std::wstring& text);

    // Reads a date alone in the user locale's order (UserLocale): day,
    // month, year when the day comes first, else month, day, year; a year
    // of four digits first reads year, month, day. The fields are parted by
    // '/', '-', '.' or the locale's separator, the same between both pairs.
    // Years of one or two digits are 2000 to 2029 below 30, else 1900 to
    // 1999. A time after a blank is read and dropped. The value is the date
    // at 00:00:00; false and status invalid when the text is not a date.
    bool ParseDate(const std::wstring& text);

    // The date part as "month/day/year"; "Invalid DateTime" unless valid.
    std::wstring FormatDate() const;
    // As the user's locale writes a date and time (UserLocale): the date,
    // a blank and the time; the date alone at midnight, the time alone on
    // the zero date. Empty unless valid.
    std::wstring FormatLocale() const;

    // The whole days of a span in days: half a second added (taken for a
    // negative span), then cut toward zero, so that a span a fraction of a
    // second short of a day counts as that day.
    static int WholeDays(double span);

private:
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    bool fields(Fields& out) const;

    double m_days = 0.0;
    DateTimeStatus m_status = valid;
};
