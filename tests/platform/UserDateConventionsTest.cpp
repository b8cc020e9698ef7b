#include "platform/CTime.h"
#include "platform/DateTime.h"
#include "platform/OleException.h"
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class LocaleScope {
public:
    explicit LocaleScope(const char* name) { UserLocale::SetLocale(name); }
    ~LocaleScope() { UserLocale::SetLocale(""); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
};

HRESULT ctimeFailure(int year, int month, int day)
{
    try {
        CTime(year, month, day, 0, 0, 0);
    } catch (const COleException& error) {
        return error.GetScode();
    }
    return S_OK;
}

} // namespace

TEST(UserLocale, DatesAndTimesAreWrittenAsTheLocaleWritesThem)
{
    {
        LocaleScope us("en_US");
        EXPECT_EQ(UserLocale::FormatDate(2026, 12, 9), L"12/9/26");
        const std::wstring time = UserLocale::FormatTime(16, 5, 7);
        EXPECT_EQ(time.rfind(L"4:05:07", 0), 0u);
        EXPECT_EQ(time.substr(time.size() - 2), L"PM");
    }
    {
        LocaleScope german("de_DE");
        EXPECT_EQ(UserLocale::FormatDate(2026, 12, 9), L"09.12.26");
        EXPECT_EQ(UserLocale::FormatTime(16, 5, 7), L"16:05:07");
        EXPECT_EQ(UserLocale::FormatTime(0, 0, 0), L"00:00:00");
    }
    // Fields that form no date or time.
    EXPECT_EQ(UserLocale::FormatDate(2026, 13, 1), L"");
    EXPECT_EQ(UserLocale::FormatDate(2026, 2, 30), L"");
    EXPECT_EQ(UserLocale::FormatTime(24, 0, 0), L"");
    EXPECT_EQ(UserLocale::FormatTime(12, 60, 0), L"");
}

TEST(UserLocale, DateSeparatorOrderAndListSeparatorFollowTheLocale)
{
    {
        LocaleScope us("en_US");
        EXPECT_EQ(UserLocale::GetDateSeparator(), L"/");
        EXPECT_FALSE(UserLocale::IsDayBeforeMonth());
        EXPECT_EQ(UserLocale::GetListSeparator(), L",");
    }
    {
        LocaleScope de("de_DE");
        EXPECT_EQ(UserLocale::GetDateSeparator(), L".");
        EXPECT_TRUE(UserLocale::IsDayBeforeMonth());
        EXPECT_EQ(UserLocale::GetListSeparator(), L";");
    }
    {
        LocaleScope gb("en_GB");
        EXPECT_EQ(UserLocale::GetDateSeparator(), L"/");
        EXPECT_TRUE(UserLocale::IsDayBeforeMonth());
    }
}

TEST(UserLocale, ADateAloneIsReadInTheLocalesOrder)
{
    struct Case {
        const char* locale;
        const wchar_t* text;
        int year, month, day; // 0: not a date
    };
    const Case cases[] = {
        {"en_US", L"12/25/2015", 2015, 12, 25},
        {"en_US", L"12/10/2015", 2015, 12, 10},
        {"en_US", L"  2/29/2016 10:30", 2016, 2, 29},
        {"en_US", L"2015-12-25", 2015, 12, 25},
        {"en_US", L"12/25/15", 2015, 12, 25},
        {"en_US", L"1/2/99", 1999, 1, 2},
        {"en_US", L"25/12/2015", 0, 0, 0},
        {"en_US", L"2/29/2015", 0, 0, 0},
        {"en_US", L"02/31/2015", 0, 0, 0},
        {"en_US", L"12/25-2015", 0, 0, 0},
        {"en_US", L"12/25/2015x", 0, 0, 0},
        {"en_US", L"12/25/2015 later", 0, 0, 0},
        {"en_US", L"mm/dd/yyyy", 0, 0, 0},
        {"en_US", L"", 0, 0, 0},
        {"de_DE", L"12.10.2015", 2015, 10, 12},
        {"de_DE", L"25.12.2015", 2015, 12, 25},
        {"de_DE", L"12/25/2015", 0, 0, 0},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        COleDateTime value(2000, 1, 1, 5, 0, 0);
        const bool read = value.ParseDate(c.text);
        SCOPED_TRACE(std::string(c.locale));
        if (c.year == 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(value.GetStatus(), COleDateTime::invalid);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(value, COleDateTime(c.year, c.month, c.day, 0, 0, 0));
    }
}

TEST(CTime, IsLocalMidnightAndRoundTrips)
{
    const CTime date(2015, 12, 25, 0, 0, 0);
    EXPECT_EQ(date.GetYear(), 2015);
    EXPECT_EQ(date.GetMonth(), 12);
    EXPECT_EQ(date.GetDay(), 25);
    EXPECT_EQ(date.GetHour(), 0);
    std::tm fields{};
    const std::time_t seconds = date.GetTime();
    localtime_r(&seconds, &fields);
    EXPECT_EQ(fields.tm_mday, 25);
    EXPECT_EQ(fields.tm_hour, 0);
    EXPECT_LT(CTime(2015, 12, 24, 23, 59, 59), date);
    // A day past the month's end runs on into the next month.
    EXPECT_EQ(CTime(2015, 4, 31, 0, 0, 0), CTime(2015, 5, 1, 0, 0, 0));
}

TEST(CTime, BadFieldsAndUnrepresentableTimesRaise)
{
    EXPECT_EQ(ctimeFailure(1899, 12, 31), E_FAIL);
    EXPECT_EQ(ctimeFailure(2015, 0, 1), E_FAIL);
    EXPECT_EQ(ctimeFailure(2015, 13, 1), E_FAIL);
    EXPECT_EQ(ctimeFailure(2015, 1, 0), E_FAIL);
    EXPECT_EQ(ctimeFailure(2015, 1, 32), E_FAIL);
    EXPECT_EQ(ctimeFailure(1900, 1, 1), E_INVALIDARG);
    EXPECT_EQ(ctimeFailure(9000, 12, 31), E_INVALIDARG);
    EXPECT_EQ(ctimeFailure(2015, 2, 28), S_OK);
    EXPECT_THROW(CTime(static_cast<std::time_t>(-1)), COleException);
}

TEST(CTime, CurrentTimeFollowsTheProcessClock)
{
    COleDateTime::SetClock([] { return SYSTEMTIME{2015, 10, 1, 12, 10, 0, 0, 0}; });
    const CTime now = CTime::GetCurrentTime();
    COleDateTime::SetClock(nullptr);
    EXPECT_EQ(now, CTime(2015, 10, 12, 10, 0, 0));
}
