/*
 * Checks which dates CQrmDateEdit accepts, what it shows when it holds none, and what it does on a
 * paste and on losing the focus. Each test makes a DateEditRig, which fixes the locale and the
 * clock (19 December 2026, 12:00), catches the beep, and records message boxes in asked together
 * with the beep's state and the field's text at that moment. ModifyFlags turns behaviours on
 * before the text is set or typed. The template is part of the window text, so IsFormatVisible is
 * what tells it from an entry.
 */
#include "DateEditRig.h"

#include "platform/CTime.h"
#include "platform/OleException.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace {

using Flags = CQrmEdit::DateBehavior;
constexpr COLORREF kGrey = 0xC0C0C0;

// Gives 0 when the action throws nothing, so a missing error fails the comparison; an exception of
// another type passes through.
HRESULT oleErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const COleException& error) {
        return error.GetScode();
    }
    return 0;
}

} // namespace

TEST(DateEditField, DefaultRangeRunsFrom1900To9000)
{
    DateEditRig rig;
    COleDateTime min;
    COleDateTime max;
    rig.edit.GetRange(&min, &max);
    EXPECT_EQ(min, COleDateTime(1900, 1, 1, 0, 0, 0));
    EXPECT_EQ(max, COleDateTime(9000, 12, 31, 23, 59, 59));
    rig.edit.SetDate(1900, 1, 1);
    EXPECT_EQ(rig.text(), L"01/01/1900");
    EXPECT_TRUE(rig.edit.IsValid());
    rig.edit.SetDate(1899, 12, 31);
    EXPECT_EQ(rig.text(), L"") << "a date before the range never stays";
    EXPECT_FALSE(rig.edit.IsValid());
    // A CTime holds neither 1900 nor an empty field.
    CTime low;
    EXPECT_EQ(oleErrorOf([&] { rig.edit.GetRange(&low, nullptr); }), E_INVALIDARG);
    // Relies on the refused date above having left the field empty.
    EXPECT_EQ(oleErrorOf([&] { rig.edit.GetTimeDate(); }), E_FAIL);
    rig.edit.SetDate(2015, 12, 25);
    EXPECT_EQ(rig.edit.GetTimeDate(), CTime(2015, 12, 25, 0, 0, 0));
}

TEST(DateEditField, TextsThatAreNoDateInRangeGiveWayToTheTemplateOrNothing)
{
    // Each case starts from a valid date, so the checks show that the old date is removed, not
    // kept. It runs once without the template flag and once with it.
    const struct {
        const char* what;
        std::function<void(CQrmDateEdit&)> set;
    } cases[] = {
        {"out of range", [](CQrmDateEdit& e) { e.SetDate(COleDateTime(9001, 1, 1, 0, 0, 0)); }},
        {"invalid", [](CQrmDateEdit& e) {
             COleDateTime bad;
             bad.SetStatus(COleDateTime::invalid);
             e.SetDate(bad);
         }},
        {"empty text", [](CQrmDateEdit& e) { e.SetDate(L""); }},
        {"null text", [](CQrmDateEdit& e) { e.SetDate(static_cast<const wchar_t*>(nullptr)); }},
        {"no date", [](CQrmDateEdit& e) { e.SetDate(L"soon"); }},
        {"half a date", [](CQrmDateEdit& e) { e.SetWindowText(L"12/25"); }},
        {"31 February", [](CQrmDateEdit& e) { e.SetWindowText(L"02/31/2015"); }},
    };
    for (const auto& c : cases) {
        DateEditRig plain;
        plain.edit.SetDate(2015, 12, 25);
        c.set(plain.edit);
        EXPECT_EQ(plain.text(), L"") << c.what;

        DateEditRig templated;
        templated.edit.ModifyFlags(Flags::ShowTemplateWhenEmpty, 0);
        templated.edit.SetDate(2015, 12, 25);
        c.set(templated.edit);
        EXPECT_EQ(templated.text(), L"mm/dd/yyyy") << c.what;
        EXPECT_TRUE(templated.edit.IsFormatVisible()) << c.what;
    }
}

TEST(DateEditField, TheTemplateIsGreyCountsAsEmptyAndGoesWithTheFocus)
{
    DateEditRig rig;
    rig.edit.ModifyFlags(Flags::ShowTemplateWhenEmpty, 0);
    rig.edit.ShowTemplate();
    EXPECT_TRUE(rig.edit.IsFormatVisible());
    EXPECT_FALSE(rig.edit.IsValid());
    EXPECT_EQ(rig.edit.GetTextColor(), kGrey);

    // Settings that redraw keep an empty field empty: the template follows
    // the separator, and no date appears by itself.
    rig.edit.SetSeparator(L'-');
    EXPECT_EQ(rig.text(), L"mm-dd-yyyy");
    rig.edit.SetRange(COleDateTime(2000, 1, 1, 0, 0, 0), COleDateTime(2030, 12, 31, 0, 0, 0));
    EXPECT_EQ(rig.text(), L"mm-dd-yyyy");

    // Taking the focus clears the template so that typing starts in an empty field, and the text
    // colour goes back to 0, black.
    rig.focusOn(rig.edit);
    EXPECT_EQ(rig.text(), L"");
    EXPECT_FALSE(rig.edit.IsFormatVisible());
    EXPECT_EQ(rig.edit.GetTextColor(), 0u);
    rig.focusOn(rig.other);
    EXPECT_EQ(rig.text(), L"mm-dd-yyyy") << "an empty field shows the template again";
}

TEST(DateEditField, ChangingTheOrderRereadsTheText)
{
    DateEditRig rig;
    rig.edit.ModifyFlags(Flags::ShowTemplateWhenEmpty, 0);
    rig.edit.SetDate(2015, 12, 10);
    // The text stays and its parts are read anew: 12/10/2015 was 10 December and becomes 12
    // October.
    rig.edit.ShowDayBeforeMonth(true);
    EXPECT_EQ(rig.text(), L"12/10/2015");
    EXPECT_EQ(rig.edit.GetMonth(), 10);
    EXPECT_EQ(rig.edit.GetDay(), 12);

    // Back with the month first, a day of 25 is set because it cannot be read as a month.
    rig.edit.ShowDayBeforeMonth(false);
    rig.edit.SetDate(2015, 12, 25);
    rig.edit.ShowDayBeforeMonth(true);
    EXPECT_EQ(rig.text(), L"dd/mm/yyyy") << "month 25 is no date";
}

TEST(DateEditField, ALowerBoundAfterMidnightExcludesItsDay)
{
    DateEditRig rig;
    const COleDateTime farAhead(2100, 1, 1, 0, 0, 0);
    // The clock stands at 12:00, later than this bound, yet today is refused: it counts as its own
    // midnight, which lies before 10:00.
    rig.edit.SetRange(COleDateTime(2026, 12, 19, 10, 0, 0), farAhead);
    rig.edit.SetDateToToday();
    EXPECT_EQ(rig.text(), L"");
    rig.edit.SetRange(COleDateTime(2026, 12, 19, 0, 0, 0), farAhead);
    rig.edit.SetDateToToday();
    EXPECT_EQ(rig.text(), L"12/19/2026");
    EXPECT_TRUE(rig.edit.IsValid());

    // A lower bound in the middle of a month still lets that month be typed.
    rig.edit.SetRange(COleDateTime(2026, 12, 15, 0, 0, 0), farAhead);
    // Empties the field so that the typed digits alone build the date; the field puts the
    // separators between them.
    rig.edit.SetWindowText(L"");
    rig.focusOn(rig.edit);
    rig.type("12202026");
    EXPECT_EQ(rig.text(), L"12/20/2026");
}

TEST(DateEditField, APasteThatLeavesNoDateBeepsAndIsUndone)
{
    DateEditRig rig;
    rig.edit.SetDate(2015, 12, 25);
    rig.focusOn(rig.edit);
    // Selects the month, so the paste would make 13/25/2015, which is no date; the text and the
    // selection both go back.
    rig.edit.SetSel(0, 2);
    QApplication::clipboard()->setText(QStringLiteral("13"));
    rig.edit.SendMessage(WM_PASTE);
    EXPECT_EQ(rig.text(), L"12/25/2015");
    int start = 0;
    int end = 0;
    rig.edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2) << "the selection comes back";
    EXPECT_TRUE(rig.beeped());

    // beeped() looks for an open sound device, so the first beep must be stopped before the second
    // paste can be shown to be silent.
    platform::PlaySound(nullptr, 0);
    rig.edit.SetSel(0, 2);
    QApplication::clipboard()->setText(QStringLiteral("11"));
    // This paste comes from the keyboard, the first one from a message. It makes 11/25/2015, a
    // date in range, so it stays.
    QTest::keyClick(rig.edit.widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rig.text(), L"11/25/2015");
    EXPECT_FALSE(rig.beeped());
}

TEST(DateEditField, LosingTheFocusRunsTheChecksInOrder)
{
    {
        DateEditRig rig;
        rig.edit.ModifyFlags(Flags::KillFocusBeepIfEmpty | Flags::KillFocusRefocusIfEmpty |
                                 Flags::KillFocusMessageIfEmpty | Flags::ShowTemplateWhenEmpty,
                             0);
        rig.focusOn(rig.edit);
        rig.focusOn(rig.other);
        ASSERT_EQ(rig.asked.size(), 1u);
        // The recorded text is empty although the template flag is set: the message comes before
        // the template is put back.
        EXPECT_EQ(rig.asked[0], L"Enter a date from 01/01/1900 to 12/31/9000 | beeped yes | text ''");
        // The focus returns through later events, so the test waits for it.
        EXPECT_TRUE(runQtUntil([&] { return rig.edit.widget()->hasFocus(); })) << "the focus comes back";
    }
    {
        // An invalid date: beep, then the repair, then the message.
        DateEditRig rig;
        rig.edit.ModifyFlags(Flags::KillFocusBeepIfInvalid | Flags::KillFocusRedrawIfInvalid |
                                 Flags::KillFocusRefocusIfInvalid | Flags::KillFocusMessageIfInvalid |
                                 Flags::ShowTemplateWhenEmpty,
                             0);
        // The message below quotes these bounds, not the default range.
        rig.edit.SetRange(COleDateTime(2000, 1, 1, 0, 0, 0), COleDateTime(2030, 6, 30, 0, 0, 0));
        rig.focusOn(rig.edit);
        // Four digits make the half date 12/25, which counts as invalid and not as empty, so this
        // second set of flags applies.
        rig.type("1225");
        rig.focusOn(rig.other);
        ASSERT_EQ(rig.asked.size(), 1u);
        // The template in the recorded text shows that the half date was already gone when the
        // message appeared.
        EXPECT_EQ(rig.asked[0], L"Enter a date from 01/01/2000 to 06/30/2030 | beeped yes | text 'mm/dd/yyyy'");
        EXPECT_TRUE(runQtUntil([&] { return rig.edit.widget()->hasFocus(); }));
        EXPECT_EQ(rig.text(), L"") << "the template gives way to the focus";
    }
    {
        // No flags, no checks: a half date stays.
        DateEditRig rig;
        rig.focusOn(rig.edit);
        rig.type("1225");
        rig.focusOn(rig.other);
        EXPECT_EQ(rig.text(), L"12/25");
        EXPECT_TRUE(rig.asked.empty());
        EXPECT_FALSE(rig.beeped());
    }
}

// Two objects share one control here: field creates it, then taken attaches to it through its id,
// 13, and its date rules apply from then on, even to text set through field.
TEST(DateEditField, ADialogsEditTakenOverFollowsTheDateRules)
{
    DateEditRig rig;
    CEdit field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE, CRect(10, 95, 200, 115), &rig.parent, 13));
    CQrmDateEdit taken;
    ASSERT_TRUE(taken.SubclassDlgItem(13, &rig.parent));
    taken.ModifyFlags(Flags::ShowTemplateWhenEmpty, 0);
    field.SetWindowText(L"12/25");
    EXPECT_EQ(taken.GetWindowText(), L"mm/dd/yyyy") << "the text set through the maker passes the rules";
    // The focus has to arrive before the typing, because it is what clears the template from the
    // field.
    rig.parent.widget()->activateWindow();
    taken.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(taken.GetWindowText(), L"");
    // The letter is dropped and the separators are added, so the eight digits make 12/25/2015.
    QTest::keyClicks(taken.widget(), "12a252015");
    EXPECT_EQ(taken.GetWindowText(), L"12/25/2015");
    EXPECT_TRUE(taken.IsValid());
    EXPECT_EQ(taken.GetOleDate(), COleDateTime(2015, 12, 25, 0, 0, 0));
}
