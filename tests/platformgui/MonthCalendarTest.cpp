/*
 * Drives a month calendar control through its selection and range calls and reads the result back
 * through the control and its Qt widget. Both tests build a rig, a visible parent with the
 * calendar as its child, and fetch the selection through one helper that also insists on a zero
 * time of day.
 */
#include "QtTestApp.h"

#include "platform/gui/CMonthCalCtrl.h"

#include <QCalendarWidget>

#include <gtest/gtest.h>

namespace {

struct CalendarRig {
    CWnd parent;
    CMonthCalCtrl calendar;

    CalendarRig()
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 260), nullptr, 0);
        calendar.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 250), &parent, 1223);
    }
    COleDateTime selected() const
    {
        SYSTEMTIME day{};
        EXPECT_TRUE(calendar.GetCurSel(&day));
        EXPECT_EQ(0, day.wHour + day.wMinute + day.wSecond + day.wMilliseconds);
        return COleDateTime(day);
    }
};

TEST(MonthCalendar, TheSelectedDayComesBackAndItsMonthIsShown)
{
    CalendarRig rig;
    // The time of day is dropped: 10:20:30 goes in and midnight of the same day comes back.
    ASSERT_TRUE(rig.calendar.SetCurSel(COleDateTime(2014, 3, 15, 10, 20, 30)));
    EXPECT_EQ(rig.selected(), COleDateTime(2014, 3, 15, 0, 0, 0));
    auto* widget = qobject_cast<QCalendarWidget*>(rig.calendar.widget());
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(2014, widget->yearShown());
    EXPECT_EQ(3, widget->monthShown());
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    // An invalid date is refused and must leave the earlier selection as it was.
    EXPECT_FALSE(rig.calendar.SetCurSel(invalid));
    EXPECT_EQ(rig.selected(), COleDateTime(2014, 3, 15, 0, 0, 0));
}

TEST(MonthCalendar, NullBoundsLeaveTheRangeOpenAndBoundsHoldTheSelection)
{
    CalendarRig rig;
    COleDateTime open;
    // A null-status date and a null pointer each stand for no bound, so days from year 100 to 9999
    // are accepted.
    open.SetStatus(COleDateTime::null);
    ASSERT_TRUE(rig.calendar.SetRange(&open, nullptr));
    for (const COleDateTime& day : {COleDateTime(100, 1, 1, 0, 0, 0), COleDateTime(9999, 12, 31, 0, 0, 0),
                                    COleDateTime(1601, 6, 2, 0, 0, 0)}) {
        EXPECT_TRUE(rig.calendar.SetCurSel(day));
        EXPECT_EQ(rig.selected(), day);
    }
    const COleDateTime first(2020, 1, 1, 0, 0, 0);
    const COleDateTime last(2020, 12, 31, 0, 0, 0);
    ASSERT_TRUE(rig.calendar.SetRange(&first, &last));
    // The loop left 2 June 1601 selected, which lies before the new range. Once 2021 is refused,
    // the selection must read as the lower bound, 1 January 2020.
    EXPECT_FALSE(rig.calendar.SetCurSel(COleDateTime(2021, 1, 1, 0, 0, 0)));
    EXPECT_EQ(rig.selected(), first) << "the earlier day is held inside the range";
}

} // namespace
