/*
 * Drives an owner-drawn list box through its messages, its painting and its keys. ListRig builds a
 * parent and a list 100 pixels high, and PaintedList asks for rows of 20, so five rows show at
 * once; the expected top indexes and page steps follow from that. PaintedList also paints the
 * selected row in its own colour and counts the selections made by key, which lets the tests
 * observe both from outside.
 */
#include "QtTestApp.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CListBox.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

constexpr COLORREF kListRowInk = RGB(0, 0, 255);
constexpr COLORREF kListSelectedInk = RGB(255, 0, 0);

// An owner-drawn list that paints each row in one colour, the selected row
// in another, and asks for rows of 20 pixels.
class PaintedList : public CListBox {
public:
    // Counts the calls of the SelectByKey hook, whether or not they succeed.
    int selectedByKey = 0;

protected:
    void MeasureItem(MEASUREITEMSTRUCT* item) override { item->itemHeight = 20; }
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        item->pDC->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? kListSelectedInk : kListRowInk);
    }
    int SelectByKey(int index) override
    {
        ++selectedByKey;
        // The base class makes the selection; without this call the keys would be counted but
        // would move nothing.
        return CListBox::SelectByKey(index);
    }
};

// The parent is declared before the list, so the list is destroyed first, while its parent still
// exists.
struct ListRig {
    CWnd parent;
    PaintedList list;

    explicit ListRig(int rows)
    {
        // The Qt application has to exist before either window is created.
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 100, 100), &parent, 7);
        // Each text is a temporary that ends with its statement, so the list has to keep a copy
        // for later reads to work.
        for (int i = 0; i < rows; ++i)
            list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"row " + std::to_wstring(i)).c_str()));
    }
    // Invalidating and then grabbing the widget forces a fresh paint, and the pixel is read under
    // the buffer's lock. QRgb and COLORREF order their channels differently, so the colour is
    // rebuilt from its parts before it is compared.
    COLORREF pixel(int x, int y)
    {
        list.Invalidate();
        list.widget()->grab();
        std::lock_guard lock(list.bufferMutex());
        const QRgb p = list.backBuffer().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
};

TEST(ListBoxControl, MessagesKeepTextsDataSelectionAndTopIndex)
{
    ListRig rig(8);
    CListBox& list = rig.list;
    EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 8);
    EXPECT_EQ(list.SendMessage(LB_GETITEMHEIGHT), 20) << "the owner's measure";
    // The length leaves out the terminating null: "row 3" is 5.
    EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, 3), 5);
    wchar_t text[16] = {};
    EXPECT_EQ(list.SendMessage(LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_EQ(std::wstring(text), L"row 3");
    EXPECT_EQ(list.SendMessage(LB_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), LB_ERR);
    // As a WPARAM, -1 becomes a huge unsigned number, which must be refused like any other index
    // past the end.
    EXPECT_EQ(list.SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(-1)), LB_ERR);

    // Item data holds a whole pointer-sized value.
    const LPARAM wide = static_cast<LPARAM>(0x123456789ABCLL);
    EXPECT_EQ(list.SendMessage(LB_SETITEMDATA, 2, wide), 0);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 2), wide);
    EXPECT_EQ(list.SendMessage(LB_SETITEMDATA, 9, 1), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_GETITEMDATA, 9), LB_ERR);

    // Selecting below the visible five rows scrolls it into view.
    EXPECT_EQ(list.SendMessage(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_SETCURSEL, 6), 6);
    // The list scrolls just far enough: with row 6 at the bottom of five, the top is 6 - 4 = 2.
    EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), 2);
    EXPECT_EQ(list.SendMessage(LB_SETCURSEL, 1), 1);
    // Going up, row 1 lies above the view and becomes the top row itself.
    EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), 1);
    EXPECT_EQ(list.SendMessage(LB_SETCURSEL, 8), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_GETCURSEL), LB_ERR) << "a bad index clears the selection";

    // Row 3 is the last top index that still fills the view, as 8 rows less 5 shown is 3.
    EXPECT_EQ(list.SendMessage(LB_SETTOPINDEX, 3), 0);
    EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), 3);
    EXPECT_EQ(list.SendMessage(LB_SETTOPINDEX, 8), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), 3);

    // Heights of 0 and 256 are refused and 25 is taken, so the later read also shows that the
    // refusals stored nothing.
    EXPECT_EQ(list.SendMessage(LB_SETITEMHEIGHT, 0, 0), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_SETITEMHEIGHT, 0, 256), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_SETITEMHEIGHT, 0, 25), 0);
    EXPECT_EQ(list.SendMessage(LB_GETITEMHEIGHT), 25);

    list.SendMessage(LB_RESETCONTENT);
    EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 0);
    EXPECT_EQ(list.SendMessage(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(list.SendMessage(LB_GETTOPINDEX), 0);
}

TEST(ListBoxControl, RowsAreDrawnByTheOwnerFromTheTopIndex)
{
    ListRig rig(8);
    rig.list.SetCurSel(1);
    // With rows of 20 pixels, y 10 is the middle of the first visible row and y 30 the middle of
    // the second.
    EXPECT_EQ(rig.pixel(50, 10), kListRowInk);
    EXPECT_EQ(rig.pixel(50, 30), kListSelectedInk) << "the second row";
    rig.list.SetTopIndex(1);
    EXPECT_EQ(rig.pixel(50, 10), kListSelectedInk) << "the selected row is now the top one";
    EXPECT_EQ(rig.pixel(50, 30), kListRowInk);

    // Two rows end at y 40, so y 60 lies in the empty part of the list.
    ListRig shortList(2);
    EXPECT_EQ(shortList.pixel(50, 60), GetSysColor(COLOR_WINDOW)) << "below the last row";
}

TEST(ListBoxControl, KeysMoveTheSelectionWithinTheList)
{
    ListRig rig(12);
    QWidget* w = rig.list.widget();
    struct Step {
        Qt::Key key;
        int expected;
    };
    // Five rows show, so a page is four.
    const Step steps[] = {
        {Qt::Key_Down, 0},     {Qt::Key_Down, 1},  {Qt::Key_PageDown, 5}, {Qt::Key_PageDown, 9},
        {Qt::Key_PageDown, 11}, {Qt::Key_Down, 11}, {Qt::Key_Up, 10},      {Qt::Key_PageUp, 6},
        {Qt::Key_Home, 0},     {Qt::Key_Up, 0},    {Qt::Key_End, 11},
    };
    // The steps build on each other. The first Down starts with no selection and lands on row 0;
    // the third PageDown would go from 9 to 13 but stops at 11, the last row.
    for (const Step& step : steps) {
        QTest::keyClick(w, step.key);
        EXPECT_EQ(rig.list.GetCurSel(), step.expected) << "after key " << step.key;
    }
    EXPECT_EQ(rig.list.GetTopIndex(), 7) << "the last row in view";
    // Of the eleven keys, Down on row 11 and Up on row 0 move nothing, which leaves nine.
    EXPECT_EQ(rig.list.selectedByKey, 9) << "only the keys that moved went through the hook";

    ListRig empty(0);
    QTest::keyClick(empty.list.widget(), Qt::Key_Down);
    EXPECT_EQ(empty.list.GetCurSel(), LB_ERR);
}

} // namespace
