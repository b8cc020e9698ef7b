/*
 * Drives a date and time edit through simulated keys and checks its text, caret, parsed value and
 * the notices its parent gets. A rig builds the parent and the edit under a fixed clock and drops
 * the notice that creation causes, so a test starts with an empty list. Text changes at once, but
 * notices are posted and reach the parent only when the Qt loop runs.
 */
#include "platformgui/QtTestApp.h"

#include "platform/DateTime.h"
#include "platform/gui/GuiMessagePump.h"
#include "widgets/VDateTimeEdit.h"
#include "widgets/WidgetsMessages.h"

#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Keeps the WM_DATETIME_EDIT messages it is posted.
class DateTimeParent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // An id of 0 would match WM_NULL, so nothing is recorded in that case.
        if (message == WM_DATETIME_EDIT && WM_DATETIME_EDIT != 0)
            notices.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Members are built in declaration order: qt must stay first so that the application exists before
// the pump and the windows.
struct DateTimeRig {
    struct QtFirst {
        QtFirst() { qtTestApp(); }
    } qt;
    GuiMessagePump pump;
    DateTimeParent parent;
    VDateTimeEdit edit;

    DateTimeRig()
    {
        qtTestApp();
        // Freezes now at 19 December 2026, 12:34:56; the third value, 6, is the weekday
        // (Saturday), not the day.
        COleDateTime::SetClock([] {
            SYSTEMTIME now{2026, 12, 6, 19, 12, 34, 56, 0};
            return now;
        });
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 80), nullptr, 0);
        edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 40), &parent, 5);
        // Creating the edit already posts a notice; it is awaited and cleared, or tests would
        // mistake it for their own.
        runQtUntil([&] { return !parent.notices.empty(); });
        parent.notices.clear();
    }
    // The clock is shared by the whole process, so the fixed one must not outlive the rig.
    ~DateTimeRig() { COleDateTime::SetClock(nullptr); }

    std::wstring text() const { return edit.GetWindowText(); }
    int caret() const
    {
        int start = 0;
        int end = 0;
        edit.GetSel(start, end);
        return start;
    }
    // The empty selection places the caret without marking text, so a typed key acts at that
    // position alone.
    void at(int position, const char* keys)
    {
        edit.SetSel(position, position);
        QTest::keyClicks(edit.widget(), keys);
    }
    void at(int position, Qt::Key key)
    {
        edit.SetSel(position, position);
        QTest::keyClick(edit.widget(), key);
    }
};

} // namespace

TEST(DateTimeEdit, EveryWriteIsAnnouncedToTheParent)
{
    DateTimeRig rig;
    EXPECT_NE(WM_DATETIME_EDIT, 0u);
    rig.edit.SetDateTime(COleDateTime(2015, 4, 15, 10, 0, 0));
    EXPECT_EQ(rig.text(), L"15/04/2015 10:00:00");
    EXPECT_TRUE(rig.parent.notices.empty()) << "posted, not sent";
    ASSERT_TRUE(runQtUntil([&] { return !rig.parent.notices.empty(); }));
    EXPECT_EQ(rig.parent.notices.front(), std::make_pair(WPARAM{1}, LPARAM{0}));

    COleDateTime invalid;
    // The day's lower limit is 0, so the text shown for an invalid value is not a real date.
    invalid.SetStatus(COleDateTime::invalid);
    rig.edit.SetDateTime(invalid);
    EXPECT_EQ(rig.text(), L"00/01/1900 00:00:00") << "the lower limit of every field";
}

TEST(DateTimeEdit, DigitsOverwriteOnlyIntoARealDateAndTime)
{
    DateTimeRig rig;
    rig.edit.SetDateTime(COleDateTime(2015, 4, 15, 10, 0, 0));
    // The refused digit still moves the caret, from 0 to 1.
    rig.at(0, "3");
    EXPECT_EQ(rig.text(), L"15/04/2015 10:00:00") << "day 35 is brought to 31, which April lacks";
    EXPECT_EQ(rig.caret(), 1);
    rig.at(1, "8");
    EXPECT_EQ(rig.text(), L"18/04/2015 10:00:00");
    EXPECT_EQ(rig.caret(), 3) << "past the separator";
    // Position 11 is the tens digit of the hour, so 10 becomes 20.
    rig.at(11, "2");
    EXPECT_EQ(rig.text(), L"18/04/2015 20:00:00");
    rig.at(0, "x");
    EXPECT_EQ(rig.text(), L"18/04/2015 20:00:00");
    EXPECT_EQ(rig.caret(), 1) << "a letter moves the caret on";
    // Backspace steps left without removing anything; the text check after Delete covers both
    // keys.
    rig.at(4, Qt::Key_Backspace);
    EXPECT_EQ(rig.caret(), 3);
    rig.at(4, Qt::Key_Delete);
    EXPECT_EQ(rig.text(), L"18/04/2015 20:00:00");
}

TEST(DateTimeEdit, UpAndDownStepTheFieldWithoutCarrying)
{
    // A step that would leave the field's range or give an unreal date changes nothing: 31 January
    // does not roll into February, month up would give 31 February, and second 59 does not become
    // 0. Caret 2, on the separator, still steps the day before it.
    const struct {
        COleDateTime value;
        int caret;
        Qt::Key key;
        const wchar_t* shown;
    } steps[] = {
        {COleDateTime(2015, 1, 31, 10, 0, 0), 0, Qt::Key_Up, L"31/01/2015 10:00:00"},
        {COleDateTime(2015, 1, 31, 10, 0, 0), 3, Qt::Key_Up, L"31/01/2015 10:00:00"},
        {COleDateTime(2015, 4, 15, 10, 0, 0), 2, Qt::Key_Up, L"16/04/2015 10:00:00"},
        {COleDateTime(2015, 4, 15, 10, 0, 0), 6, Qt::Key_Down, L"15/04/2014 10:00:00"},
        {COleDateTime(2015, 4, 15, 10, 0, 0), 17, Qt::Key_Up, L"15/04/2015 10:00:01"},
        {COleDateTime(2015, 4, 15, 10, 0, 59), 17, Qt::Key_Up, L"15/04/2015 10:00:59"},
    };
    for (const auto& s : steps) {
        DateTimeRig rig;
        rig.edit.SetDateTime(s.value);
        rig.at(s.caret, s.key);
        EXPECT_EQ(rig.text(), s.shown) << s.caret;
        EXPECT_EQ(rig.caret(), s.caret);
    }
}

TEST(DateTimeEdit, TheMaskDecidesWhatIsShownAndRead)
{
    DateTimeRig rig;
    rig.edit.SetDateTime(COleDateTime(2015, 4, 15, 10, 20, 0));
    rig.edit.SetMask(L"hh:mm");
    EXPECT_EQ(rig.edit.GetMask(), L"hh:mm");
    EXPECT_EQ(rig.text(), L"10:20");
    // The mask supplies 10:20; the date and the 56 seconds come from the rig's clock.
    EXPECT_EQ(rig.edit.GetDateTime(), COleDateTime(2026, 12, 19, 10, 20, 56)) << "the rest from now";

    rig.edit.SetMask(L"DD/MM/YYYY hh:mm:ss");
    // A leading blank counts as an empty tens digit, text beyond the mask is ignored, and year
    // 9999 is brought down to 9990. An impossible day, a wrong separator, a letter or text shorter
    // than the mask gives an invalid value.
    const struct {
        const wchar_t* text;
        bool valid;
        COleDateTime value;
    } reads[] = {
        {L"15/04/2015 10:00:00", true, COleDateTime(2015, 4, 15, 10, 0, 0)},
        {L" 5/04/2015 10:00:00", true, COleDateTime(2015, 4, 5, 10, 0, 0)},
        {L"15/04/2015 10:00:00 and more", true, COleDateTime(2015, 4, 15, 10, 0, 0)},
        {L"15/04/9999 10:00:00", true, COleDateTime(9990, 4, 15, 10, 0, 0)},
        {L"31/04/2015 10:00:00", false, {}},
        {L"15-04-2015 10:00:00", false, {}},
        {L"1a/04/2015 10:00:00", false, {}},
        {L"15/04/2015 10:", false, {}},
        {L"", false, {}},
    };
    for (const auto& r : reads) {
        const COleDateTime value = rig.edit.GetDateTime(CString(r.text));
        EXPECT_EQ(value.GetStatus() == COleDateTime::valid, r.valid) << r.text;
        // For refused texts just the status matters, so their value is not compared.
        if (r.valid) {
            EXPECT_EQ(value, r.value) << r.text;
        }
    }
}
