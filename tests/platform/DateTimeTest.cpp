#include "platform/DateTime.h"
#include "platform/UserLocale.h"

#include <gtest/gtest.h>

TEST(DateTime, FieldsRoundTripThroughTheDayCount)
{
    const COleDateTime value(2010, 3, 14, 15, 9, 26);
    ASSERT_EQ(value.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(value.GetYear(), 2010);
    EXPECT_EQ(value.GetMonth(), 3);
    EXPECT_EQ(value.GetDay(), 14);
    EXPECT_EQ(value.GetHour(), 15);
    EXPECT_EQ(value.GetMinute(), 9);
    EXPECT_EQ(value.GetSecond(), 26);
    EXPECT_DOUBLE_EQ(COleDateTime(1900, 1, 1, 0, 0, 0).GetDays(), 2.0);
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 30, 6, 0, 0).GetDays(), 0.25);
    const COleDateTime before(1899, 12, 29, 6, 0, 0);
    EXPECT_DOUBLE_EQ(before.GetDays(), -1.25);
    EXPECT_EQ(before.GetDay(), 29);
    EXPECT_EQ(before.GetHour(), 6);
}

TEST(DateTime, NumbersThatAreNoCalendarDateAreInvalid)
{
    struct Case {
        int y, mo, d, h, mi, s;
    };
    for (const Case c : {Case{2010, 2, 30, 0, 0, 0}, Case{2011, 2, 29, 0, 0, 0}, Case{2010, 4, 31, 0, 0, 0},
                         Case{2010, 13, 1, 0, 0, 0}, Case{2010, 1, 1, 24, 0, 0}, Case{2010, 1, 1, 0, 60, 0},
                         Case{2010, -1, 5, 0, 0, 0}, Case{99, 1, 1, 0, 0, 0}}) {
        const COleDateTime value(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(value.GetStatus(), COleDateTime::invalid) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(value.GetYear(), -1);
    }
    EXPECT_EQ(COleDateTime(2012, 2, 29, 23, 59, 59).GetStatus(), COleDateTime::valid);
}

TEST(DateTime, ParsesTheUsualTextForms)
{
    COleDateTime value;
    ASSERT_TRUE(value.ParseDateTime(L"3/14/2010 3:09:26 PM"));
    EXPECT_EQ(value.GetMonth(), 3);
    EXPECT_EQ(value.GetDay(), 14);
    EXPECT_EQ(value.GetHour(), 15);
    ASSERT_TRUE(value.ParseDateTime(L"2010-03-14T08:30:00"));
    EXPECT_EQ(value.GetHour(), 8);
    ASSERT_TRUE(value.ParseDateTime(L"12/31/1999"));
    EXPECT_EQ(value.GetHour(), 0);
    ASSERT_TRUE(value.ParseDateTime(L"10:05"));
    EXPECT_EQ(value.GetYear(), 1899);
    EXPECT_EQ(value.GetMinute(), 5);
    for (const wchar_t* bad : {L"", L"abc", L"2/30/2010", L"1/2", L"1/2/2010 x", L"13:99"}) {
        EXPECT_FALSE(value.ParseDateTime(bad)) << bad;
        EXPECT_EQ(value.GetStatus(), COleDateTime::invalid);
    }
}

TEST(DateTime, FormatsTheDatePart)
{
    EXPECT_EQ(COleDateTime(2010, 3, 4, 5, 6, 7).FormatDate(), L"3/4/2010");
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    EXPECT_EQ(none.FormatDate(), L"Invalid DateTime");
}

namespace {
SYSTEMTIME fixedClock()
{
    SYSTEMTIME now{};
    now.wYear = 2014;
    now.wMonth = 3;
    now.wDay = 15;
    now.wHour = 10;
    now.wMinute = 20;
    now.wSecond = 30;
    now.wMilliseconds = 400;
    return now;
}
} // namespace

TEST(DateTime, NowComesFromTheSetClock)
{
    COleDateTime::SetClock(fixedClock);
    EXPECT_EQ(COleDateTime::GetLocalTime().wMilliseconds, 400);
    EXPECT_EQ(COleDateTime::GetCurrentTime(), COleDateTime(2014, 3, 15, 10, 20, 30));
    COleDateTime::SetClock(nullptr);
    EXPECT_NE(COleDateTime::GetCurrentTime(), COleDateTime(2014, 3, 15, 10, 20, 30));
}

TEST(DateTime, SpansAndComparisons)
{
    const COleDateTime lmp(2014, 1, 4, 0, 0, 0);
    EXPECT_EQ(lmp + 70.0, COleDateTime(2014, 3, 15, 0, 0, 0));
    EXPECT_EQ(COleDateTime(2014, 3, 15, 0, 0, 0) - 70.0, lmp);
    EXPECT_DOUBLE_EQ(COleDateTime(2014, 3, 15, 12, 0, 0) - lmp, 70.5);
    EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0) + 1.0, COleDateTime(1899, 12, 30, 6, 0, 0));
    EXPECT_EQ(COleDateTime(1899, 12, 30, 6, 0, 0) - 2.0, COleDateTime(1899, 12, 28, 6, 0, 0));

    EXPECT_LT(lmp, lmp + 1.0);
    EXPECT_GT(lmp + 1.0, lmp);
    EXPECT_TRUE(lmp <= lmp && lmp >= lmp);
    COleDateTime nearly = lmp;
    nearly = nearly + 0.4 / 86400.0;
    EXPECT_EQ(nearly, lmp) << "less than half a second apart";
    EXPECT_NE(lmp + 0.6 / 86400.0, lmp);

    COleDateTime invalid, null, otherNull;
    invalid.SetStatus(COleDateTime::invalid);
    null.SetStatus(COleDateTime::null);
    otherNull.SetStatus(COleDateTime::null);
    COleDateTime otherInvalid;
    otherInvalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(null, otherNull);
    EXPECT_NE(null, invalid);
    EXPECT_NE(invalid, otherInvalid) << "only two null dates are equal";
    EXPECT_NE(invalid, COleDateTime());
    EXPECT_EQ((invalid + 3.0).GetStatus(), COleDateTime::invalid);
}

TEST(DateTime, WholeDaysOfASpanRoundWithinHalfASecond)
{
    const double second = 1.0 / 86400.0;
    const struct {
        double span;
        int days;
    } cases[] = {
        {0.0, 0},         {1.0 - 0.4 * second, 1}, {1.0 - 0.6 * second, 0}, {70.5, 70},
        {-1.0 + 0.4 * second, -1}, {-0.75, 0},  {280.0, 280},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COleDateTime::WholeDays(c.span), c.days) << c.span;
}

TEST(DateTime, TheLocaleTextLeavesOutMidnightAndTheZeroDate)
{
    UserLocale::SetLocale("de_DE");
    EXPECT_EQ(COleDateTime(2014, 3, 15, 10, 20, 30).FormatLocale(), L"15.03.14 10:20:30");
    EXPECT_EQ(COleDateTime(2014, 3, 15, 0, 0, 0).FormatLocale(), L"15.03.14");
    EXPECT_EQ(COleDateTime(1899, 12, 30, 6, 0, 0).FormatLocale(), L"06:00:00");
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(null.FormatLocale(), L"");
    UserLocale::SetLocale("");
}
