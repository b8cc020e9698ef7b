/*
 * Tests an owner-drawn combo box with items of different heights, both through its messages and by
 * clicking it. The derived box gives each index its own height and colour, so a wrong index shows
 * up as a wrong number or pixel. It also records the notification codes it receives and the list
 * handle it is asked to colour, which lets the drop-down test check their order.
 */
#include "QtTestApp.h"

#include "platform/gui/CComboBox.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CListBox.h"
#include "platform/gui/ComboDropList.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Items as tall as their number times ten, each painted in its own colour;
// the field paints the selected item's colour.
class ColourCombo : public CComboBox {
public:
    // Index 0 gives (40, 0, 200), 1 gives (80, 0, 160) and 2 gives (120, 0, 120), so the three
    // items can be told apart.
    static COLORREF colourOf(int index) { return RGB(40 * (index + 1), 0, 200 - 40 * index); }
    std::vector<int> codes;
    HWND askedList = nullptr;

protected:
    void MeasureItem(MEASUREITEMSTRUCT* item) override { item->itemHeight = 10 * (item->itemID + 1); }
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        // itemID is unsigned; the cast turns the all-ones value used for no selection into -1,
        // which is painted white.
        const int index = static_cast<int>(item->itemID);
        item->pDC->FillSolidRect(item->rcItem, index < 0 ? RGB(255, 255, 255) : colourOf(index));
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The notification code is in the high word of wParam.
        if (message == OCM_COMMAND)
            codes.push_back(HIWORD(wParam));
        // For this message lParam carries the handle of the list that is about to be coloured.
        if (message == WM_CTLCOLORLISTBOX)
            askedList = reinterpret_cast<HWND>(lParam);
        return CComboBox::WindowProc(message, wParam, lParam);
    }
};

struct ComboRig {
    CWnd parent;
    ColourCombo box;

    ComboRig()
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                   CRect(10, 10, 210, 150), &parent, 3);
        for (const wchar_t* text : {L"one", L"two", L"three"})
            box.AddString(text);
    }
};

// Grabbing the widget forces a paint, so the colour is that of the current state. The point is
// relative to the window's own widget.
QColor pixelOf(CWnd& window, CPoint point)
{
    window.Invalidate();
    const QImage picture = window.widget()->grab().toImage();
    return picture.pixelColor(point.x, point.y);
}

QColor colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

TEST(OwnerDrawnComboBox, ItemsKeepTheHeightsTheirMeasureGave)
{
    ComboRig rig;
    EXPECT_EQ(rig.box.GetCount(), 3);
    EXPECT_EQ(rig.box.GetItemHeight(0), 10);
    EXPECT_EQ(rig.box.GetItemHeight(2), 30);
    // The new item is measured as index 1, giving 10 * (1 + 1) = 20, and pushes "two" to index 2.
    EXPECT_EQ(rig.box.InsertString(1, L"between"), 1);
    EXPECT_EQ(rig.box.GetItemHeight(1), 20) << "measured at its own index";
    EXPECT_EQ(rig.box.GetLBText(2), L"two");
    // A successful delete returns the number of items left: four minus one is 3.
    EXPECT_EQ(rig.box.DeleteString(1), 3);
    EXPECT_EQ(rig.box.DeleteString(7), CB_ERR);
    EXPECT_EQ(rig.box.SetCurSel(1), 1);
    wchar_t text[16] = {};
    // The result counts the characters copied without the terminating null.
    EXPECT_EQ(rig.box.SendMessage(WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_EQ(std::wstring(text), L"two");
    // An index past the end reports an error and also clears the selection made before.
    EXPECT_EQ(rig.box.SetCurSel(9), CB_ERR);
    EXPECT_EQ(rig.box.GetCurSel(), -1);
}

TEST(OwnerDrawnComboBox, TheDroppedListDrawsTheItemsAndPicksOne)
{
    ComboRig rig;
    EXPECT_EQ(pixelOf(rig.box, CPoint(6, 6)), QColor(255, 255, 255)) << "the field draws no selection";
    QTest::mouseClick(rig.box.widget(), Qt::LeftButton, {}, QPoint(20, 8));
    ASSERT_TRUE(rig.box.GetDroppedState());
    CWnd* list = rig.box.GetDroppedList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rig.box.askedList, list->GetSafeHwnd()) << "the box is asked about its list before it shows";
    EXPECT_EQ(rig.box.codes, std::vector<int>{CBN_DROPDOWN});
    CRect third;
    // The heights are 10, 20 and 30, so the third item starts at 10 + 20 = 30 and ends at 60. The
    // clicks and pixel reads below rely on this: y 45 is in the third item and y 15 in the second.
    list->SendMessage(LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    EXPECT_EQ(third, CRect(0, 30, 200, 60));
    EXPECT_EQ(pixelOf(*list, CPoint(50, 45)), colour(ColourCombo::colourOf(2)));
    EXPECT_EQ(pixelOf(*list, CPoint(50, 15)), colour(ColourCombo::colourOf(1)));

    QTest::mouseClick(list->widget(), Qt::LeftButton, {}, QPoint(50, 45));
    EXPECT_FALSE(rig.box.GetDroppedState());
    EXPECT_EQ(rig.box.GetCurSel(), 2);
    // The list closes before the change of selection is announced, so a CBN_SELCHANGE handler
    // already finds it closed.
    EXPECT_EQ(rig.box.codes, (std::vector<int>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(pixelOf(rig.box, CPoint(6, 6)), colour(ColourCombo::colourOf(2)));
}
