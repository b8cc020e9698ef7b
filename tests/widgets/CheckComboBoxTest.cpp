/*
 * Drives a combo box with checkable items through its API, window messages and simulated keys and
 * clicks. A rig builds a parent, the box and three items under a chosen locale, and the parent
 * records the notification codes it receives. Tests compare those codes with the check states and
 * the field's text, which is derived from the checked items. Codes pile up until a test clears
 * them, so tests that open the list clear them before the step they examine.
 */
#include "platformgui/QtTestApp.h"

#include "platform/UserLocale.h"
#include "platform/gui/ComboDropList.h"
#include "widgets/CCheckComboBox.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps the notification codes the box sends.
class CheckComboParent : public CWnd {
public:
    std::vector<int> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word carries the control's ID, 31 as given in the rig, and the high word the
        // notification code.
        if (message == WM_COMMAND && LOWORD(wParam) == 31) {
            codes.push_back(HIWORD(wParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The locale member comes first, so the Qt application and the locale are in place before the
// windows are constructed, and the locale is changed again only after they are destroyed.
struct CheckComboRig {
    struct LocaleChoice {
        explicit LocaleChoice(const char* name)
        {
            qtTestApp();
            UserLocale::SetLocale(name);
        }
        ~LocaleChoice() { UserLocale::SetLocale(""); }
    } locale;
    CheckComboParent parent;
    CCheckComboBox box;

    explicit CheckComboRig(const char* localeName = "de_DE") : locale(localeName)
    {
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        box.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 150), &parent, 31);
        for (const wchar_t* text : {L"A", L"B", L"C"})
            box.AddString(text);
    }

    // Reads the field through WM_GETTEXT, as outside code would. The buffer holds 63 characters
    // and the terminator.
    std::wstring shown()
    {
        wchar_t text[64] = {};
        box.SendMessage(WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        return text;
    }
    // Takes the height from the item's rectangle in the dropped list but x from the caller, since
    // x decides whether a click hits the check box or the text.
    CPoint itemPoint(int index, int x)
    {
        CRect item;
        box.GetDroppedList()->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return CPoint(x, item.CenterPoint().y);
    }
};

} // namespace

TEST(CheckComboBox, TheFieldShowsTheCheckedItemsJoinedByTheListSeparator)
{
    CheckComboRig rig;
    rig.box.SetCheck(1, 1);
    rig.box.SetCheck(2, 1);
    EXPECT_EQ(rig.shown(), L"B; C");
    EXPECT_EQ(rig.box.SendMessage(WM_GETTEXTLENGTH), 4);
    // Three elements take two characters and the terminator, so "B; C" is cut to "B;" while the
    // return value is still 4.
    wchar_t small[3] = {L'x', L'x', L'x'};
    EXPECT_EQ(rig.box.SendMessage(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 4) << "the whole length";
    EXPECT_EQ(std::wstring(small), L"B;");
    EXPECT_EQ(rig.box.SendMessage(WM_GETTEXT, 3, 0), 0) << "no buffer";

    // This changes the locale while the first rig still exists, so the first box is not read
    // again.
    CheckComboRig american("en_US");
    american.box.CheckAll(1);
    EXPECT_EQ(american.shown(), L"A, B, C");
    american.box.CheckAll(0);
    EXPECT_EQ(american.shown(), L"");
}

TEST(CheckComboBox, ChecksStayWithTheirItems)
{
    CheckComboRig rig;
    rig.box.SetCheck(1, 1);
    // Inserting at 1 moves B from index 1 to 2, and its check must move with it.
    EXPECT_EQ(rig.box.InsertString(1, L"X"), 1);
    EXPECT_EQ(rig.box.GetCheck(1), 0);
    EXPECT_EQ(rig.box.GetCheck(2), 1) << "B keeps its check";
    EXPECT_EQ(rig.shown(), L"B");
    // The return value is the number of items left: four with X, less the deleted B.
    EXPECT_EQ(rig.box.DeleteString(2), 3);
    for (int i = 0; i < rig.box.GetCount(); ++i)
        EXPECT_EQ(rig.box.GetCheck(i), 0) << i;
    EXPECT_EQ(rig.shown(), L"");
    EXPECT_THROW(rig.box.GetCheck(3), std::invalid_argument);
    EXPECT_THROW(rig.box.SetCheck(-1, 1), std::invalid_argument);
    rig.box.ResetContent();
    EXPECT_THROW(rig.box.GetCheck(0), std::invalid_argument);
}

TEST(CheckComboBox, OnlyARealChangeRepaints)
{
    CheckComboRig rig;
    RECT dirty;
    // Waits until no area of the box is pending repaint, so that a later update rectangle can only
    // come from the call under test.
    const auto painted = [&] {
        rig.box.UpdateWindow();
        return runQtUntil([&] { return !rig.box.GetUpdateRect(&dirty); });
    };
    ASSERT_TRUE(painted());
    // SetCheck returns the previous state. The value 5 is stored as 1, which is why setting 1
    // afterwards returns 1 and repaints nothing.
    EXPECT_EQ(rig.box.SetCheck(0, 0), 0);
    EXPECT_FALSE(rig.box.GetUpdateRect(&dirty));
    EXPECT_EQ(rig.box.SetCheck(0, 5), 0);
    EXPECT_TRUE(rig.box.GetUpdateRect(&dirty));
    ASSERT_TRUE(painted());
    EXPECT_EQ(rig.box.SetCheck(0, 1), 1);
    EXPECT_FALSE(rig.box.GetUpdateRect(&dirty));
}

TEST(CheckComboBox, SpaceOnTheClosedBoxTogglesOnlyASelectedItem)
{
    CheckComboRig rig;
    QTest::keyClick(rig.box.widget(), Qt::Key_Space);
    EXPECT_TRUE(rig.parent.codes.empty());
    EXPECT_EQ(rig.shown(), L"");
    rig.box.SetCurSel(2);
    QTest::keyClick(rig.box.widget(), Qt::Key_Space);
    // SetCurSel adds no code of its own, so the single 0 comes from the toggle.
    EXPECT_EQ(rig.parent.codes, std::vector<int>{0});
    EXPECT_EQ(rig.box.GetCheck(2), 1);
    // A click on the field's check-box strip toggles it too.
    QTest::mouseClick(rig.box.widget(), Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(rig.box.GetCheck(2), 0);
    EXPECT_FALSE(rig.box.GetDroppedState());
}

TEST(CheckComboBox, ClicksInTheOpenListToggleOrChoose)
{
    CheckComboRig rig;
    rig.box.ShowDropDown(true);
    ASSERT_TRUE(rig.box.GetDroppedState());
    CWnd* list = rig.box.GetDroppedList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SendMessage(LB_GETCURSEL), -1) << "the box never sees the list's selection";
    rig.parent.codes.clear();

    // An x of 4 lies in the check-box strip, while 120, used further down, lies on the text.
    const CPoint box = rig.itemPoint(1, 4);
    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(box.x, box.y));
    EXPECT_EQ(rig.box.GetCheck(1), 1);
    EXPECT_EQ(rig.parent.codes, (std::vector<int>{CBN_SELCHANGE, 0}));
    EXPECT_TRUE(rig.box.GetDroppedState()) << "a check-box click keeps the list open";

    rig.parent.codes.clear();
    const CPoint text = rig.itemPoint(2, 120);
    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(text.x, text.y));
    // Clicking the text chooses item C without checking it, so the field goes on showing only B.
    EXPECT_EQ(rig.box.GetCheck(2), 0);
    ASSERT_FALSE(rig.parent.codes.empty());
    EXPECT_EQ(rig.parent.codes.front(), CBN_SELCHANGE);
    EXPECT_FALSE(rig.box.GetDroppedState()) << "a click on the text closes the list";
    EXPECT_EQ(rig.shown(), L"B");
}

TEST(CheckComboBox, TheListDrawsACheckMarkOnlyForCheckedItems)
{
    CheckComboRig rig;
    rig.box.SetCheck(0, 1);
    rig.box.ShowDropDown(true);
    CWnd* list = rig.box.GetDroppedList();
    ASSERT_NE(list, nullptr);
    list->Invalidate();
    const QImage shown = list->widget()->grab().toImage();
    // Counts dark pixels in the leftmost 12 columns of an item, where its check box is drawn.
    // Comparing two items avoids depending on the exact shape of the mark.
    const auto inkIn = [&](int index) {
        CRect item;
        list->SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        int dark = 0;
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.left + 12; ++x)
                dark += QColor(shown.pixel(x, y)).lightness() < 80 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(inkIn(0), inkIn(1) + 4) << "the checked box is filled";
    EXPECT_GT(inkIn(1), 8) << "an unchecked box still has its frame";
    rig.box.ShowDropDown(false);
    EXPECT_FALSE(rig.box.GetDroppedState());
}
