/*
 * Tests the check boxes of a report list: their initial state, checking by code, pressing by mouse
 * and the notices the parent receives. The fixture creates a two-row list under ListParent, which
 * records each item change before passing the message on. A row's state word holds both its
 * selection bit and its check box image, so the expected values often combine the two.
 */
#include "QtTestApp.h"

#include "platform/gui/CListCtrl.h"
#include "platform/gui/InputMessages.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Holds copies of the notice's fields, since the structure behind lParam belongs to the sender.
struct ItemChange {
    int item;
    UINT newState;
    UINT oldState;
    UINT changed;
};

// Records the list's change notices as its parent.
class ListParent : public CWnd {
public:
    std::vector<ItemChange> changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && lParam) {
            // Other notices arrive here too, so the code in the header is checked before the
            // list's own fields are read.
            const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (notice.hdr.code == LVN_ITEMCHANGED)
                changes.push_back({notice.iItem, notice.uNewState, notice.uOldState, notice.uChanged});
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ListCheckBoxes : public ::testing::Test {
protected:
    ListCheckBoxes()
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 7);
        LVCOLUMNW column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = L"Name";
        column.cx = 200;
        list.InsertColumn(0, &column);
        // The check box style is on before any row is inserted, and the tests expect both rows to
        // start unchecked.
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
        list.InsertItem(0, L"first");
        list.InsertItem(1, L"second");
    }
    // The middle of a row's check box: the box sits before the first cell's text.
    CPoint checkBoxOf(int item) const
    {
        // Finds the box by probing rather than by assuming its layout: it hit-tests the first 30
        // pixels along the row's middle and takes the midpoint of the first and last x that report
        // the state icon.
        CRect row;
        list.GetItemRect(item, &row, LVIR_BOUNDS);
        std::vector<int> inside;
        for (int x = row.left; x < row.left + 30; ++x) {
            LVHITTESTINFO hit;
            hit.pt = CPoint(x, row.CenterPoint().y);
            if (list.SubItemHitTest(&hit) == item && hit.flags == LVHT_ONITEMSTATEICON)
                inside.push_back(x);
        }
        if (inside.empty()) {
            // Records a failure without stopping the test, so the caller goes on with a default
            // point.
            ADD_FAILURE() << "no check box on row " << item;
            return CPoint();
        }
        return CPoint((inside.front() + inside.back()) / 2, row.CenterPoint().y);
    }

    ListParent parent;
    CListCtrl list;
};

TEST_F(ListCheckBoxes, RowsStartClearAndCodeChecksThemTellingTheParentAtOnce)
{
    // State image 1 is the clear box and 2 the checked one. The index sits in bits 12 to 15, which
    // makes them 0x1000 and 0x2000.
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    EXPECT_FALSE(list.GetCheck(1));
    ASSERT_TRUE(list.SetCheck(1, true));
    EXPECT_TRUE(list.GetCheck(1));
    // Nothing clears the record beforehand, so a count of one also shows that filling the list
    // sent no change notice.
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].item, 1);
    EXPECT_EQ(parent.changes[0].newState, 0x2000u);
    EXPECT_EQ(parent.changes[0].oldState, 0x1000u);
    EXPECT_EQ(parent.changes[0].changed, LVIF_STATE);
}

TEST_F(ListCheckBoxes, ASelectionTellsTheRowThatLostItFirst)
{
    // Only with single selection does selecting row 0 take the selection from row 1.
    list.ModifyStyle(0, LVS_SINGLESEL);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // Drops the notice of the first selection, leaving just those of the move.
    parent.changes.clear();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(parent.changes.size(), 2u);
    EXPECT_EQ(parent.changes[0].item, 1);
    // Row 1 loses its selection bit but keeps 0x1000, its clear check box.
    EXPECT_EQ(parent.changes[0].newState, 0x1000u);
    EXPECT_EQ(parent.changes[0].oldState, 0x1000u | LVIS_SELECTED);
    EXPECT_EQ(parent.changes[1].item, 0);
    EXPECT_EQ(parent.changes[1].newState, 0x1000u | LVIS_SELECTED);
}

TEST_F(ListCheckBoxes, APressOnTheBoxFlipsItWithoutSelectingAndTheBoxShowsIt)
{
    const CPoint box = checkBoxOf(0);
    // Repaints the list, then counts the pixels with a grey level below 64 in a 9 x 9 square
    // around the middle of the box. An empty box must give 0 and a checked one more than 8 of the
    // 81.
    const auto countDark = [&] {
        list.Invalidate();
        list.widget()->grab();
        const QImage& image = list.backBuffer();
        int dark = 0;
        for (int y = box.y - 4; y <= box.y + 4; ++y)
            for (int x = box.x - 4; x <= box.x + 4; ++x)
                dark += qGray(image.pixel(x, y)) < 64;
        return dark;
    };
    EXPECT_EQ(countDark(), 0);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_FALSE(list.GetItemState(0, LVIS_SELECTED));
    EXPECT_GT(countDark(), 8);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    EXPECT_FALSE(list.GetCheck(0));
    // Beside the box the press selects the row.
    CRect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    // x 100 is well past the 30 pixels in which the box was sought, but still inside the 200 pixel
    // column.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, row.CenterPoint().y));
    EXPECT_TRUE(list.GetItemState(1, LVIS_SELECTED));
    EXPECT_FALSE(list.GetCheck(1));
}

} // namespace
