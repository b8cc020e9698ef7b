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
    expectCalendarValid(utc);
    expectCalendarValid(local);

    std::tm expected{};
    gmtime_r(&before, &expected);
    EXPECT_EQ(utc.wYear, expected.tm_year + 1900);
    // Within a second of the clock read just before.
    const int utcSeconds = utc.wHour * 3600 + utc.wMinute * 60 + utc.wSecond;
    const int expectedSeconds = expected.tm_hour * 3600 + expected.tm_min * 60 + expected.tm_sec;
    EXPECT_LE((utcSeconds - expectedSeconds + 86400) % 86400, 1);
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
