/*
 * Measures, draws and sorts text items, some with a separator line above. MeasureItem and DrawItem
 * rely on the same separated test and on matching proportions, so a change to one needs the other.
 * Both read the item's data as a text pointer, with null taken as empty text.
 */
#include "widgets/SeparatedListBox.h"

#include "platform/gui/CBrush.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/SysColor.h"

#include <cwchar>

namespace {

const wchar_t* separatedItemText(std::uintptr_t data)
{
    const auto* text = reinterpret_cast<const wchar_t*>(data);
    return text ? text : L"";
}

}  // namespace

void SeparatedListBox::MeasureItem(MEASUREITEMSTRUCT* item)
{
    CClientDC dc(this);
    const int height = dc.GetTextExtent(separatedItemText(item->itemData)).cy;
    // A text height of 16 gives 24 with a separator. DrawItem then takes 24 / 3 = 8 for the strip,
    // draws the line at 4 and has 16 left for the text.
    item->itemHeight = static_cast<UINT>(separated(item->itemID) ? height + height / 2 : height);
}

void SeparatedListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC& dc = *item->pDC;
    const COLORREF oldText = dc.GetTextColor();
    const COLORREF oldBack = dc.GetBkColor();
    CRect rect = item->rcItem;
    if (separated(item->itemID)) {
        const int third = rect.Height() / 3;
        // Filled with the old background, so a selection does not colour the strip.
        dc.FillSolidRect(CRect(rect.left, rect.top, rect.right, rect.top + third), oldBack);
        dc.MoveTo(rect.left, rect.top + third / 2);
        dc.LineTo(rect.right, rect.top + third / 2);
        rect.top += third;
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected) {
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    }
    dc.FillSolidRect(rect, dc.GetBkColor());
    if (item->itemState & ODS_FOCUS) {
        const CBrush focus(dc.GetTextColor());
        dc.FrameRect(rect, &focus);
    }
    CRect textRect = rect;
    textRect.left += rect.Height() / 2;
    dc.DrawText(separatedItemText(item->itemData), textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // Restored so that the selection colours do not carry over to later drawing on this device
    // context.
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
}

int SeparatedListBox::CompareItem(COMPAREITEMSTRUCT* item)
{
    const int order = std::wcscmp(separatedItemText(item->itemData1), separatedItemText(item->itemData2));
    // Descending: the first item goes first when its text is the larger.
    return order > 0 ? -1 : order < 0 ? 1 : 0;
}
