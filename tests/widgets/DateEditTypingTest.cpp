#include "DateEditRig.h"

#include <gtest/gtest.h>

TEST(DateEditTyping, DigitsAndSeparatorsBuildTheDateInDisplayOrder)
{
    const struct {
        bool dayFirst;
        const char* keys;
        const wchar_t* shown;
    } cases[] = {
        {false, "12252015", L"12/25/2015"},
        {false, "13", L"1"},           // no thirteenth month
        {false, "12/", L"12/"},        // the separator typed where it belongs
        {false, "1/", L"1"},           // not at position 1
        {false, "12a", L"12"},         // letters never enter
        {false, "0", L"0"},
        {false, "00", L"0"},           // month 00 is refused
        {false, "1225/", L"12/25/"},
        {false, "12250", L"12/25"},    // no year begins with 0
        {false, "1225185", L"12/25/1"}, // a year from 1 continues with 9
        {false, "12259001", L"12/25/900"}, // 9000 is the last year
        {true, "2902", L"29/02"},      // no year yet: the 29th stands
        {true, "29022015", L"28/02/2015"}, // 2015 is no leap year
        {true, "29022016", L"29/02/2016"},
        {true, "32", L"3"},           // January has no 32nd
    };
    for (const auto& c : cases) {
        DateEditRig rig;
        rig.edit.ShowDayBeforeMonth(c.dayFirst);
        rig.focusOn(rig.edit);
        rig.type(c.keys);
        EXPECT_EQ(rig.text(), c.shown) << c.keys;
    }
}

TEST(DateEditTyping, FebruaryDaysFollowTheTypedLeapYear)
{
    DateEditRig rig;
    rig.edit.ShowDayBeforeMonth(false);
    rig.edit.SetDate(2015, 2, 15);
    rig.focusOn(rig.edit);
    // Typing over the day: '3' cannot begin a February day.
    rig.caretAt(3);
    rig.type("3");
    EXPECT_EQ(rig.text(), L"02/15/2015");
    EXPECT_EQ(rig.caret(), 3);
    rig.type("29");
    EXPECT_EQ(rig.text(), L"02/25/2015") << "the 29th of February 2015 is refused";
    rig.type("8");
    EXPECT_EQ(rig.text(), L"02/28/2015");

    rig.edit.SetDate(2016, 2, 15);
    rig.caretAt(3);
    rig.type("29");
    EXPECT_EQ(rig.text(), L"02/29/2016");
}

TEST(DateEditTyping, TypingOverTheMonthMendsTheDayAndTheYearRestRefills)
{
    DateEditRig rig;
    rig.edit.ShowDayBeforeMonth(false);
    rig.edit.SetDate(2015, 1, 31);
    rig.focusOn(rig.edit);
    // January becomes 02: the 31st gives way to the last day of February.
    rig.caretAt(1);
    rig.type("2");
    EXPECT_EQ(rig.text(), L"02/28/2015");

    // A first year digit 1 before "015": the rest becomes the smallest
    // allowed, 900 (a year from 1 continues with 9).
    rig.edit.SetDate(2015, 3, 10);
    rig.caretAt(6);
    rig.type("1");
    EXPECT_EQ(rig.text(), L"03/10/1900");
}

TEST(DateEditTyping, UpAndDownStepTheFieldUnderTheCaretWithinTheRange)
{
    const struct {
        int year, month, day;
        int caret;
        Qt::Key key;
        const wchar_t* shown;
    } cases[] = {
        {9000, 12, 31, 7, Qt::Key_Up, L"12/31/9000"},  // the last year
        {2015, 1, 31, 3, Qt::Key_Up, L"01/31/2015"},   // the last day of January
        {2015, 1, 31, 0, Qt::Key_Up, L"02/28/2015"},   // the month, the day mended
        {1900, 1, 1, 7, Qt::Key_Down, L"01/01/1900"},  // the first year
        {1900, 1, 1, 0, Qt::Key_Down, L"01/01/1900"},
        {1900, 1, 1, 4, Qt::Key_Down, L"01/01/1900"},
        {2015, 1, 30, 5, Qt::Key_Up, L"01/31/2015"},   // the separator after the day is the day's
        {2015, 1, 30, 10, Qt::Key_Down, L"01/30/2014"},
    };
    for (const auto& c : cases) {
        DateEditRig rig;
        rig.edit.ShowDayBeforeMonth(false);
        rig.edit.SetDate(c.year, c.month, c.day);
        rig.focusOn(rig.edit);
        rig.caretAt(c.caret);
        rig.key(c.key);
        EXPECT_EQ(rig.text(), c.shown) << c.caret;
        EXPECT_EQ(rig.caret(), c.caret) << "the caret stays";
    }
}

TEST(DateEditTyping, BackspaceAndDeleteOnlyRemoveAtTheEnd)
{
    DateEditRig rig;
    rig.edit.ShowDayBeforeMonth(false);
    rig.edit.SetDate(2015, 12, 25);
    rig.focusOn(rig.edit);
    rig.caretAt(4);
    rig.key(Qt::Key_Backspace);
    EXPECT_EQ(rig.text(), L"12/25/2015");
    EXPECT_EQ(rig.caret(), 3) << "Backspace in the middle moves the caret left";
    rig.key(Qt::Key_Delete);
    EXPECT_EQ(rig.text(), L"12/25/2015") << "Delete in the middle is swallowed";
    rig.caretAt(9);
    rig.key(Qt::Key_Delete);
    EXPECT_EQ(rig.text(), L"12/25/201") << "Delete before the last character";
    rig.caretAt(9);
    rig.key(Qt::Key_Backspace);
    EXPECT_EQ(rig.text(), L"12/25/20");
}

TEST(DateEditTyping, FieldsReadBackInTheLocaleOrder)
{
    DateEditRig german("de_DE");
    EXPECT_EQ(german.edit.GetSeparator(), L'.');
    EXPECT_TRUE(german.edit.IsDayShownBeforeMonth());
    german.edit.SetDate(2015, 12, 25);
    EXPECT_EQ(german.text(), L"25.12.2015");
    EXPECT_EQ(german.edit.GetDay(), 25);
    EXPECT_EQ(german.edit.GetMonth(), 12);
    EXPECT_EQ(german.edit.GetDate(), L"25/12/2015");
    german.edit.SetDate(L"24.12.2015");
    EXPECT_EQ(german.text(), L"24.12.2015");

    DateEditRig american;
    EXPECT_EQ(american.edit.GetSeparator(), L'/');
    EXPECT_FALSE(american.edit.IsDayShownBeforeMonth());
    american.edit.SetDate(L"12/24/2015");
    EXPECT_EQ(american.text(), L"12/24/2015");
    EXPECT_EQ(american.edit.GetOleDate(), COleDateTime(2015, 12, 24, 0, 0, 0));
}
