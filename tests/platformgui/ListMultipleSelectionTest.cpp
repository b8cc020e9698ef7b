/*
 * Tests multiple selection in a report list, made by code and by mouse presses with Ctrl and
 * Shift, and then its drawing. MultiSelectRig builds five rows, either stored in the list or, with
 * LVS_OWNERDATA, known to it only by their number. Several tests run over both kinds, because
 * selection and focus must behave the same in each. The rig reads the selection and focus back
 * from the list, while its parent records which rows were reported as changed.
 */
#include "QtTestApp.h"

#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/SysColor.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the rows whose states changed, as the list's parent hears of them.
class MultiSelectParent : public CWnd {
public:
    std::vector<int> changed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && lParam) {
            const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (notice.hdr.code == LVN_ITEMCHANGED)
                changed.push_back(notice.iItem);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A list of five rows, which keeps them itself or asks for their texts.
struct MultiSelectRig {
    explicit MultiSelectRig(DWORD style)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, CRect(0, 0, 300, 200), &parent, 7);
        LVCOLUMNW column;
        column.mask = LVCF_WIDTH;
        column.cx = 200;
        list.InsertColumn(0, &column);
        // An owner-data list is given only a row count; the other kind has its rows inserted one
        // by one.
        if (style & LVS_OWNERDATA)
            list.SetItemCount(5);
        else
            for (const wchar_t* text : {L"one", L"two", L"three", L"four", L"five"})
                list.InsertItem(list.GetItemCount(), text);
    }
    std::vector<int> selected() const
    {
        std::vector<int> rows;
        // Each search starts after the row it is given, so -1 begins at row 0 and the rows come
        // out in ascending order. A result of -1 ends the loop.
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
        return rows;
    }
    // Asks every row in turn instead of searching for one, so that a second focused row would show
    // up in the result.
    std::vector<int> focused() const
    {
        std::vector<int> rows;
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemState(row, LVIS_FOCUSED))
                rows.push_back(row);
        return rows;
    }
    // A failed assertion here leaves only this method; the test that called it carries on without
    // the click.
    void press(int row, Qt::KeyboardModifiers modifiers)
    {
        CRect rect;
        ASSERT_TRUE(list.GetItemRect(row, &rect, LVIR_BOUNDS));
        QTest::mouseClick(list.widget(), Qt::LeftButton, modifiers, QPoint(20, rect.CenterPoint().y));
    }

    MultiSelectParent parent;
    CListCtrl list;
};

const DWORD kMultiSelectStyles[] = {0, LVS_OWNERDATA};

TEST(ListMultipleSelection, CodeSelectsEachNamedRowAloneAndMinusOneNamesThemAll)
{
    for (const DWORD style : kMultiSelectStyles) {
        // Names the style in failure messages, as both passes run the same checks.
        SCOPED_TRACE(style);
        MultiSelectRig rig(style);
        rig.list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        rig.list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // Selecting row 1 by code leaves row 3 selected, but the focus moves, since only one row
        // can hold it.
        EXPECT_EQ((std::vector<int>{1, 3}), rig.selected());
        EXPECT_EQ((std::vector<int>{1}), rig.focused()) << "the focus is one row's";
        EXPECT_EQ(-1, rig.list.GetNextItem(3, LVNI_SELECTED));
        rig.parent.changed.clear();
        // The mask limits the change to the selection bit, and a state of 0 clears it.
        rig.list.SetItemState(3, 0, LVIS_SELECTED);
        EXPECT_EQ((std::vector<int>{1}), rig.selected());
        EXPECT_EQ((std::vector<int>{3}), rig.parent.changed) << "only the named row changes";

        // Index -1 addresses all rows: each is selected, while the focus stays on row 1, where it
        // was.
        rig.list.SetItemState(-1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), rig.selected());
        EXPECT_EQ((std::vector<int>{1}), rig.focused()) << "the focus is not given to every row";
        rig.list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_TRUE(rig.selected().empty());
        EXPECT_TRUE(rig.focused().empty());
        // The rows run from 0 to 4, so 5 is the first index to be refused.
        EXPECT_FALSE(rig.list.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED));
    }
}

TEST(ListMultipleSelection, ASingleSelectionListKeepsOneRow)
{
    MultiSelectRig rig(LVS_SINGLESEL);
    rig.list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    rig.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ((std::vector<int>{1}), rig.selected());
    // A request for all rows cannot be met here, and row 1 must stay selected rather than be lost.
    rig.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ((std::vector<int>{1}), rig.selected()) << "every row is not selected at once";
    // Ctrl and Shift add nothing in this mode: each press replaces the selection, so only row 4 is
    // left.
    rig.press(3, Qt::ControlModifier);
    rig.press(4, Qt::ShiftModifier);
    EXPECT_EQ((std::vector<int>{4}), rig.selected());
}

// Presses with modifiers, and the rows selected after each.
struct PressStep {
    int row;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> selected;
};

TEST(ListMultipleSelection, CtrlFlipsARowAndShiftSelectsFromTheAnchor)
{
    // Every step starts from the selection and anchor left by the one before, so their order
    // matters. After the fifth step row 4 is selected and the anchor is 3; Shift on row 1 then
    // selects 1 to 3 and drops row 4.
    const std::vector<PressStep> steps = {
        {1, Qt::NoModifier, {1}},
        {3, Qt::ControlModifier, {1, 3}},
        {0, Qt::ShiftModifier, {0, 1, 2, 3}},  // from the anchor, row 3
        {4, Qt::ShiftModifier, {3, 4}},        // the anchor stays; the rest go
        {3, Qt::ControlModifier, {4}},         // Ctrl deselects, and anchors at 3
        {1, Qt::ShiftModifier, {1, 2, 3}},
        {2, Qt::NoModifier, {2}},
        {4, Qt::ShiftModifier, {2, 3, 4}},
    };
    for (const DWORD style : kMultiSelectStyles) {
        SCOPED_TRACE(style);
        // A new rig for each style gives the steps an empty selection to start from.
        MultiSelectRig rig(style);
        for (const PressStep& step : steps) {
            rig.press(step.row, step.modifiers);
            EXPECT_EQ(step.selected, rig.selected()) << "after a press on row " << step.row;
            // The focus follows the press even when Ctrl has just deselected that row, as in the
            // fifth step.
            EXPECT_EQ((std::vector<int>{step.row}), rig.focused());
        }
    }
}

TEST(ListMultipleSelection, EverySelectedRowIsDrawnHighlighted)
{
    MultiSelectRig rig(0);
    rig.press(0, Qt::NoModifier);
    rig.press(2, Qt::ControlModifier);
    // Grabbing the widget after invalidating the list paints the new selection into the back
    // buffer that is read below.
    rig.list.Invalidate();
    rig.list.widget()->grab();
    const QImage& image = rig.list.backBuffer();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF keeps red in its low byte and a QRgb keeps it higher up, so the colour is
    // repacked before the comparison.
    const QRgb marked = qRgb(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
    std::vector<int> drawn;
    for (int row = 0; row < 4; ++row) {
        CRect rect;
        rig.list.GetItemRect(row, &rect, LVIR_BOUNDS);
        // x 150 lies inside the 200 pixel column but far from the short texts at its left, so the
        // pixel shows the row's background.
        if (image.pixel(150, rect.CenterPoint().y) == marked)
            drawn.push_back(row);
    }
    EXPECT_EQ((std::vector<int>{0, 2}), drawn);
}

} // namespace
