#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

void expectCalendarValid(const SYSTEMTIME& t)
{
    EXPECT_GE(t.wYear, 2020);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    EXPECT_GE(t.wDay, 1);
    EXPECT_LE(t.wDay, 31);
    EXPECT_LE(t.wDayOfWeek, 6);
    EXPECT_LE(t.wHour, 23);
    EXPECT_LE(t.wMinute, 59);
    EXPECT_LE(t.wSecond, 59);
    EXPECT_LE(t.wMilliseconds, 999);
}

} // namespace

TEST(SystemTimeTest, LocalAndUtcTimesAreValidAndMatchTheClock)
{
    const std::time_t before = std::time(nullptr);
    const SYSTEMTIME utc = platform::GetSystemTime();
    const SYSTEMTIME local = platform::GetLocalTime();
    const std::time_t after = std::time(nullptr);
    expectCalendarValid(utc);
    expectCalendarValid(local);

    // Between the clock's readings just before and just after.
    std::tm fields{};
    fields.tm_year = utc.wYear - 1900;
    fields.tm_mon = utc.wMonth - 1;
    fields.tm_mday = utc.wDay;
    fields.tm_hour = utc.wHour;
    fields.tm_min = utc.wMinute;
    fields.tm_sec = utc.wSecond;
    const std::time_t read = timegm(&fields);
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}

TEST(SystemTimeTest, LocalTimeFollowsTheTimeZone)
{
    const char* saved = std::getenv("TZ");
    const std::string savedTz = saved ? saved : "";
    setenv("TZ", "UTC-3", 1); // three hours east of UTC
    tzset();
    const SYSTEMTIME utc = platform::GetSystemTime();
    const SYSTEMTIME local = platform::GetLocalTime();
    if (saved)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    const int diff = ((local.wHour - utc.wHour) + 24) % 24;
    EXPECT_TRUE(diff == 3 || (diff == 4 && local.wMinute == 0)) << diff;
}
