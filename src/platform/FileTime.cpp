/*
 * Converts between 100-ns counts and calendar fields by splitting the time into whole days and a
 * second of the day. Both directions pass through a day number counted from 1970, shifted by the
 * distance between the two epochs. The two date helpers are inverses that reckon in 400-year eras
 * of 146097 days, with years beginning in March so that the leap day comes last.
 */
#include "platform/FileTime.h"

namespace platform {

namespace {

constexpr uint64_t kUnitsPerSecond = 10000000ull;
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysBeforeUnixEpoch = 134774;

// Howard Hinnant's civil-from-days, days counted from 1970-01-01.
void civilFromDays(int64_t z, int& year, unsigned& month, unsigned& day)
{
    // Moves day zero to 0000-03-01. Day 0 becomes 719468: era 4, day of era 135080, year of era
    // 369, day of year 306, which gives January 1, 1970.
    z += 719468;
    // Integer division truncates toward zero, so a negative value is lowered first to round down
    // to its era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365; otherwise the last days of an era's later
    // years would spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t daysFromCivil(int year, unsigned month, unsigned day)
{
    // January and February belong to the March-based year before: 1970-01-01 is reckoned as year
    // 1969, day 306, and comes out as 0.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

SYSTEMTIME FileTimeToSystemTime(const FILETIME& time)
{
    const uint64_t units = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const uint64_t seconds = units / kUnitsPerSecond;
    const auto days = static_cast<int64_t>(seconds / kSecondsPerDay);
    const auto secondOfDay = static_cast<unsigned>(seconds % kSecondsPerDay);
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - kDaysBeforeUnixEpoch, year, month, day);
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month);
    st.wDay = static_cast<uint16_t>(day);
    st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    st.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    st.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    // What is left below a millisecond is dropped, so a round trip through SYSTEMTIME can lose up
    // to 9999 units.
    st.wMilliseconds = static_cast<uint16_t>(units % kUnitsPerSecond / 10000);
    return st;
}

FILETIME SystemTimeToFileTime(const SYSTEMTIME& st)
{
    // wDayOfWeek is not read, since the date alone fixes the day.
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysBeforeUnixEpoch;
    const int64_t seconds = days * kSecondsPerDay + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    const uint64_t units = static_cast<uint64_t>(seconds) * kUnitsPerSecond + st.wMilliseconds * 10000ull;
    return FILETIME{static_cast<uint32_t>(units), static_cast<uint32_t>(units >> 32)};
}

} // namespace platform
