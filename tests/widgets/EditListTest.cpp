#include "platformgui/QtTestApp.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CEdit.h"
#include "platform/gui/GuiMessagePump.h"
#include "widgets/CEditList.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A shown list of a name, an urgent check box and a room column, each 100
// wide, with one control per column.
struct EditListRig {
    GuiMessagePump pump;
    CWnd parent;
    CEditList list;
    CEdit* name = new CEdit;
    CButton* urgent = new CButton;
    CEdit* room = new CEdit;

    explicit EditListRig(std::vector<int> widths = {100, 100, 100})
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0);
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 500, 300), &parent, 9);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            LVCOLUMNW column;
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.pszText = L"Heading";
            column.cx = widths[c];
            list.InsertColumn(static_cast<int>(c), &column);
        }
        name->Create(WS_CHILD, CRect(0, 0, 10, 10), &list, 101);
        urgent->Create(L"", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 10, 10), &list, 102);
        room->Create(WS_CHILD, CRect(0, 0, 10, 10), &list, 103);
        list.AddControl(name);
        list.AddControl(urgent);
        list.AddControl(room);
        QApplication::setActiveWindow(parent.widget());
        runQtUntil([&] { return parent.widget()->isActiveWindow(); }, 2000);
    }
    void key(CWnd* control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(control->widget(), key, modifiers);
    }
    std::vector<std::wstring> row(int item) const
    {
        return {list.GetItemText(item, 0), list.GetItemText(item, 1), list.GetItemText(item, 2)};
    }
};

} // namespace

TEST(EditList, EnterInTheLastColumnOfAValidRowAppendsARowToEdit)
{
    EditListRig rig;
    rig.list.BeginInPlaceEdit(-1, 0);
    ASSERT_EQ(rig.list.GetItemCount(), 1);
    EXPECT_EQ(CWnd::GetFocus(), rig.name);
    EXPECT_TRUE(rig.name->IsWindowVisible() && rig.urgent->IsWindowVisible() && rig.room->IsWindowVisible());
    rig.name->SetWindowText(L"Anna");
    rig.urgent->SetCheck(BST_CHECKED);
    rig.room->SetWindowText(L"12");
    rig.room->SetFocus();
    rig.key(rig.room, Qt::Key_Return);

    ASSERT_EQ(rig.list.GetItemCount(), 2);
    EXPECT_EQ(rig.row(0), (std::vector<std::wstring>{L"Anna", L"Yes", L"12"}));
    EXPECT_EQ(rig.list.GetEditItem(), 1);
    EXPECT_EQ(CWnd::GetFocus(), rig.name);
    EXPECT_EQ(rig.name->GetWindowText(), L"");

    // Enter in another column moves to the next control.
    rig.key(rig.name, Qt::Key_Return);
    EXPECT_EQ(CWnd::GetFocus(), rig.urgent);

    // Enter in the list itself appends a row too.
    rig.list.SetFocus();
    rig.key(&rig.list, Qt::Key_Return);
    EXPECT_EQ(rig.list.GetItemCount(), 3);
    EXPECT_EQ(rig.list.GetEditItem(), 2);
}

TEST(EditList, ARefusedRowStaysOpenOnEnterAndGoesWhenTheSelectionMoves)
{
    EditListRig rig;
    rig.list.InsertItem(0, L"Existing");
    rig.list.SetColumnWidth(0, 100);
    rig.list.SetValidateColumnCallback(
        [](int column, CWnd* control) { return column != 2 || !control->GetWindowText().empty(); });
    rig.list.BeginInPlaceEdit(-1, 0);
    rig.name->SetWindowText(L"Ben");
    rig.room->SetFocus();
    rig.key(rig.room, Qt::Key_Return);
    EXPECT_EQ(rig.list.GetItemCount(), 2);
    EXPECT_EQ(rig.list.GetEditItem(), 1);
    EXPECT_TRUE(rig.room->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), rig.name); // the focus went on, round to the first control

    CRect first;
    rig.list.GetItemRect(0, &first, LVIR_BOUNDS);
    QTest::mouseClick(rig.list.widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(first.left + 150, first.CenterPoint().y));
    EXPECT_EQ(rig.list.GetItemCount(), 1);
    EXPECT_EQ(rig.list.GetItemText(0, 0), L"Existing");
    EXPECT_EQ(rig.list.GetEditItem(), 0); // the click edits the row it hit
    EXPECT_EQ(CWnd::GetFocus(), rig.urgent);
}

TEST(EditList, ACheckBoxColumnReadsYesInAnyCaseAndWritesYesOrNothing)
{
    EditListRig rig;
    const wchar_t* texts[] = {L"Yes", L"yes", L"no"};
    for (int i = 0; i < 3; ++i) {
        rig.list.InsertItem(i, L"patient");
        rig.list.SetItemText(i, 1, texts[i]);
    }
    const int expected[] = {BST_CHECKED, BST_CHECKED, BST_UNCHECKED};
    for (int i = 0; i < 3; ++i) {
        rig.list.BeginInPlaceEdit(i, 1);
        EXPECT_EQ(rig.urgent->GetCheck(), expected[i]) << i;
        rig.urgent->SetCheck(i == 2 ? BST_CHECKED : BST_UNCHECKED);
        rig.list.EndInPlaceEdit(false);
    }
    EXPECT_EQ(rig.list.GetItemText(0, 1), L"");
    EXPECT_EQ(rig.list.GetItemText(1, 1), L"");
    EXPECT_EQ(rig.list.GetItemText(2, 1), L"Yes");
}

TEST(EditList, AColumnOfFourPixelsOrLessGetsNoControl)
{
    for (const auto& [width, shown] : {std::pair{4, false}, std::pair{5, true}}) {
        EditListRig rig({100, width, 100});
        rig.list.BeginInPlaceEdit(-1, 0);
        EXPECT_EQ(rig.urgent->IsWindowVisible() != 0, shown) << width;
        EXPECT_TRUE(rig.room->IsWindowVisible());
    }
}

TEST(EditList, ShiftTabInTheFirstColumnOfTheFirstRowAppendsARow)
{
    EditListRig rig;
    rig.list.InsertItem(0, L"Only");
    rig.list.BeginInPlaceEdit(0, 0);
    ASSERT_EQ(CWnd::GetFocus(), rig.name);
    rig.key(rig.name, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(rig.list.GetItemCount(), 2);
    EXPECT_EQ(rig.list.GetItemText(0, 0), L"Only");
    EXPECT_EQ(rig.list.GetEditItem(), 1);
    EXPECT_EQ(CWnd::GetFocus(), rig.room);

    // Tab and Shift+Tab elsewhere move between the controls.
    rig.key(rig.room, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWnd::GetFocus(), rig.urgent);
    rig.key(rig.urgent, Qt::Key_Tab);
    EXPECT_EQ(CWnd::GetFocus(), rig.room);
}

TEST(EditList, FocusingTheListWithoutAnOpenRowChangesNoRow)
{
    EditListRig rig;
    rig.list.InsertItem(0, L"Keep");
    rig.name->SetWindowText(L"stale");
    rig.list.SetFocus();
    EXPECT_EQ(rig.list.EndInPlaceEdit(true), -1);
    EXPECT_EQ(rig.list.GetItemCount(), 1);
    EXPECT_EQ(rig.list.GetItemText(0, 0), L"Keep");
}

TEST(EditList, UpAndDownTakeTheEditToTheNeighbouringRow)
{
    EditListRig rig;
    rig.list.InsertItem(0, L"first");
    rig.list.InsertItem(1, L"second");
    CRect row;
    rig.list.GetSubItemRect(0, 2, LVIR_BOUNDS, row);
    QTest::mouseClick(rig.list.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(row.CenterPoint().x, row.CenterPoint().y));
    ASSERT_EQ(rig.list.GetEditItem(), 0);
    ASSERT_EQ(CWnd::GetFocus(), rig.room);
    rig.room->SetWindowText(L"7");
    rig.key(rig.room, Qt::Key_Down);
    ASSERT_TRUE(runQtUntil([&] { return rig.list.GetEditItem() == 1; }));
    EXPECT_EQ(rig.list.GetItemText(0, 2), L"7");
    EXPECT_EQ(rig.list.GetItemText(1, 0), L"second");
    EXPECT_EQ(CWnd::GetFocus(), rig.room);
    rig.key(rig.room, Qt::Key_Up);
    EXPECT_TRUE(runQtUntil([&] { return rig.list.GetEditItem() == 0; }));
}
