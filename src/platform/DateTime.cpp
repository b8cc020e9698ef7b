/*
 * Turns calendar fields into a signed day count with a fraction and back, and parses and formats
 * such values. SetDateTime is the gate for the constructors and both parsers: it checks the fields
 * and sets the value and status together. The getters and formatters go the other way through
 * fields(), which refuses a value that is not valid. Calendar arithmetic counts days from 1970 and
 * is shifted by kZeroDate, while the parsing helpers share a position that they advance as they
 * consume text.
 */
#include "platform/DateTime.h"

#include "platform/UserLocale.h"

#include <atomic>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, int m, int d)
{
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month offsets fixed. For 2000-03-01 the era is 5 and both yoe and doy are 0, so
    // the result is 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // The terms take out the leap days before dividing by 365. The last one matters on the final
    // day of an era: doe 146096 gives 145999 / 365 = 399, where without it 146000 / 365 would give
    // year 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Here mp counts months from March: 0 to 9 are March to December, 10 and 11 are January and
    // February, which belong to the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// This is -25569; subtracting it turns days since 1970 into days since the zero date.
const long long kZeroDate = daysFromCivil(1899, 12, 30);

// Reads an unsigned decimal number; false when none starts at pos.
bool readNumber(const std::wstring& text, size_t& pos, int& out)
{
    size_t start = pos;
    long value = 0;
    // At most six digits are taken, so the value fits an int; a longer run leaves its remaining
    // digits for the caller to trip over.
    while (pos < text.size() && std::iswdigit(text[pos]) && pos - start < 6)
        value = value * 10 + (text[pos++] - L'0');
    out = static_cast<int>(value);
    return pos > start;
}

void skipBlanks(const std::wstring& text, size_t& pos)
{
    while (pos < text.size() && std::iswspace(text[pos]))
        ++pos;
}

bool expect(const std::wstring& text, size_t& pos, wchar_t c)
{
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "h:mm[:ss][ AM|PM]" up to the end of the text.
bool readTime(const std::wstring& text, size_t& pos, int& hour, int& minute, int& second)
{
    second = 0;
    if (!readNumber(text, pos, hour) || !expect(text, pos, L':') || !readNumber(text, pos, minute))
        return false;
    // Seconds may be absent, but a second colon with no number after it makes the text fail.
    if (expect(text, pos, L':') && !readNumber(text, pos, second))
        return false;
    skipBlanks(text, pos);
    if (pos + 2 <= text.size() && std::towupper(text[pos + 1]) == L'M') {
        const wchar_t half = static_cast<wchar_t>(std::towupper(text[pos]));
        if ((half != L'A' && half != L'P') || hour < 1 || hour > 12)
            return false;
        // Twelve wraps to 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and 3 PM
        // gives 15.
        hour = hour % 12 + (half == L'P' ? 12 : 0);
        pos += 2;
    }
    skipBlanks(text, pos);
    return pos == text.size();
}

} // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

namespace {
std::atomic<COleDateTime::Clock> g_dateTimeClock{nullptr};
} // namespace

void COleDateTime::SetClock(Clock clock)
{
    g_dateTimeClock = clock;
}

SYSTEMTIME COleDateTime::GetLocalTime()
{
    // The pointer is read once, so the test and the call use the same clock even if another is set
    // in between.
    const Clock clock = g_dateTimeClock;
    return clock ? clock() : platform::GetLocalTime();
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(GetLocalTime());
}

COleDateTime COleDateTime::operator+(double days) const
{
    COleDateTime sum = *this;
    if (m_status == valid) {
        // Days before the zero date keep their time of day as a positive fraction.
        const double linear = m_days < 0 ? std::trunc(m_days) - (m_days - std::trunc(m_days)) : m_days;
        double moved = linear + days;
        // The stored form is not linear below zero, so the sum is made on a linear scale and
        // folded back. For -1.25, a quarter into day -1, linear is -0.75; adding 0.5 gives -0.25,
        // whose floor is -1 and time 0.75, stored as -1.75.
        const double whole = std::floor(moved);
        sum.m_days = whole < 0 ? whole - (moved - whole) : moved;
    }
    return sum;
}

COleDateTime COleDateTime::operator-(double days) const
{
    return *this + -days;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    if (m_status != valid || other.m_status != valid)
        return m_status == null && other.m_status == null;
    return std::fabs(m_days - other.m_days) < kHalfSecondDays;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The order matters: month is checked before daysInMonth runs, because month - 1 indexes a
    // table of twelve entries.
    const bool real = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                      day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                      minute <= 59 && second >= 0 && second <= 59;
    if (!real) {
        m_days = 0.0;
        m_status = invalid;
        return 1;
    }
    // For 1899-12-29 06:00 the whole part is -1 and the time 0.25, which gives -1.25 and not
    // -0.75.
    const double whole = static_cast<double>(daysFromCivil(year, month, day) - kZeroDate);
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the zero date the whole part is negative and the time still counts forward.
    m_days = whole < 0 ? whole - time : whole + time;
    m_status = valid;
    return 0;
}

bool COleDateTime::fields(Fields& out) const
{
    if (m_status != valid)
        return false;
    const double whole = std::trunc(m_days);
    // Rounding to whole seconds hides the error of the binary fraction. It can reach 86400, and
    // the division below then carries into the next day with the time at 00:00:00.
    const long long seconds = std::llround(std::fabs(m_days - whole) * 86400.0);
    long long day = static_cast<long long>(whole) + seconds / 86400;
    civilFromDays(day + kZeroDate, out.year, out.month, out.day);
    const long long rest = seconds % 86400;
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return true;
}

int COleDateTime::GetYear() const
{
    Fields f{};
    return fields(f) ? f.year : -1;
}

int COleDateTime::GetMonth() const
{
    Fields f{};
    return fields(f) ? f.month : -1;
}

int COleDateTime::GetDay() const
{
    Fields f{};
    return fields(f) ? f.day : -1;
}

int COleDateTime::GetHour() const
{
    Fields f{};
    return fields(f) ? f.hour : -1;
}

int COleDateTime::GetMinute() const
{
    Fields f{};
    return fields(f) ? f.minute : -1;
}

int COleDateTime::GetSecond() const
{
    Fields f{};
    return fields(f) ? f.second : -1;
}

bool COleDateTime::ParseDateTime(const std::wstring& text)
{
    size_t pos = 0;
    skipBlanks(text, pos);
    int a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0;
    const size_t start = pos;
    bool ok = readNumber(text, pos, a);
    if (ok && pos < text.size() && text[pos] == L':') {
        // Going back to the start lets readTime read the hour again as part of the whole time.
        pos = start; // a time alone
        ok = readTime(text, pos, hour, minute, second) && SetDateTime(1899, 12, 30, hour, minute, second) == 0;
    } else if (ok) {
        const wchar_t sep = pos < text.size() ? text[pos] : 0;
        // The first separator found must also stand between the second and third numbers, so mixed
        // forms such as 3/4-2020 fail.
        ok = (sep == L'/' || sep == L'-') && expect(text, pos, sep) && readNumber(text, pos, b) &&
             expect(text, pos, sep) && readNumber(text, pos, c);
        if (ok && pos < text.size() && (text[pos] == L'T' || std::iswspace(text[pos]))) {
            ++pos;
            skipBlanks(text, pos);
            ok = pos == text.size() || readTime(text, pos, hour, minute, second);
        } else {
            ok = ok && pos == text.size();
        }
        if (ok) {
            const bool iso = sep == L'-';
            // The separator decides the order: 2020-03-04 is read year first, 3/4/2020 month
            // first. Both reach the same range check, so a date such as 2/30/2020 fails here.
            ok = (iso ? SetDateTime(a, b, c, hour, minute, second) : SetDateTime(c, a, b, hour, minute, second)) == 0;
        }
    }
    if (!ok) {
        m_days = 0.0;
        m_status = invalid;
    }
    return ok;
}

bool COleDateTime::ParseDate(const std::wstring& text)
{
    const std::wstring localeSeparator = UserLocale::GetDateSeparator();
    const auto isSeparator = [&localeSeparator](wchar_t c) {
        return c == L'/' || c == L'-' || c == L'.' || (!localeSeparator.empty() && c == localeSeparator[0]);
    };
    size_t pos = 0;
    skipBlanks(text, pos);
    int a = 0, b = 0, c = 0;
    const size_t firstStart = pos;
    bool ok = readNumber(text, pos, a);
    // The digits are counted because the value alone cannot tell 0005 from 5, and four leading
    // digits select the year-first order.
    const size_t firstDigits = pos - firstStart;
    const wchar_t sep = pos < text.size() ? text[pos] : 0;
    ok = ok && isSeparator(sep) && expect(text, pos, sep) && readNumber(text, pos, b) && expect(text, pos, sep);
    const size_t yearStart = pos;
    ok = ok && readNumber(text, pos, c);
    const size_t lastDigits = pos - yearStart;
    if (ok && pos < text.size()) {
        int hour = 0, minute = 0, second = 0;
        ok = std::iswspace(text[pos]) != 0;
        skipBlanks(text, pos);
        ok = ok && (pos == text.size() || (readTime(text, pos, hour, minute, second) && pos == text.size()));
    }
    if (ok) {
        int year = 0, month = 0, day = 0;
        if (firstDigits == 4) {
            year = a, month = b, day = c;
        } else if (UserLocale::IsDayBeforeMonth()) {
            day = a, month = b, year = c;
        } else {
            month = a, day = b, year = c;
        }
        // Digits count here too: 29 becomes 2029 and 30 becomes 1930, but 0029 stays 29 and
        // SetDateTime refuses it.
        if (firstDigits != 4 && lastDigits <= 2)
            year += year < 30 ? 2000 : 1900;
        ok = SetDateTime(year, month, day, 0, 0, 0) == 0;
    }
    if (!ok) {
        m_days = 0.0;
        m_status = invalid;
    }
    return ok;
}

std::wstring COleDateTime::FormatDate() const
{
    Fields f{};
    if (!fields(f))
        return L"Invalid DateTime";
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%d/%d/%d", f.month, f.day, f.year);
    return buffer;
}

std::wstring COleDateTime::FormatLocale() const
{
    Fields f{};
    if (!fields(f))
        return {};
    const bool atMidnight = f.hour == 0 && f.minute == 0 && f.second == 0;
    const bool onZeroDate = f.year == 1899 && f.month == 12 && f.day == 30;
    // This test comes before the midnight one, so midnight on the zero date is written as a time
    // and not as a date.
    if (onZeroDate)
        return UserLocale::FormatTime(f.hour, f.minute, f.second);
    const std::wstring date = UserLocale::FormatDate(f.year, f.month, f.day);
    if (atMidnight)
        return date;
    return date + L" " + UserLocale::FormatTime(f.hour, f.minute, f.second);
}

int COleDateTime::WholeDays(double span)
{
    // The half second is added away from zero: a span of 0.999995, about 0.43 seconds short of a
    // day, gives 1, and -0.999995 gives -1.
    return static_cast<int>(std::trunc(span + (span < 0 ? -kHalfSecondDays : kHalfSecondDays)));
}
