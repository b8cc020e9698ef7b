#pragma once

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

    // Sets the six fields; numbers that do not form a real calendar date
    // and time leave the value 0 with status invalid. Returns 0 on success.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }

    // The day count; the fraction is the time of day (also for days before
    // the zero date, where the whole part is negative).
    double GetDays() const { return m_days; }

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

    // The date part as "month/day/year"; "Invalid DateTime" unless valid.
    std::wstring FormatDate() const;

private:
    struct Fields {
        int year, month, day, hour, minute, second;
    };
    bool fields(Fields& out) const;

    double m_days = 0.0;
    DateTimeStatus m_status = valid;
};
