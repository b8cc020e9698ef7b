#include "platform/gui/ComboDropList.h"

#include "platform/gui/CComboBox.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"

BOOL ComboDropList::CreateFor(const RECT& screenRect)
{
    return CreateEx(WS_EX_TOPMOST, L"ComboLBox", nullptr, WS_POPUP | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                    screenRect, m_combo, 1000);
}

CRect ComboDropList::ItemRect(int index) const
{
    CRect client;
    GetClientRect(&client);
    if (index < GetTopIndex() || index >= GetCount())
        return CRect();
    int top = 0;
    for (int i = GetTopIndex(); i < index; ++i)
        top += GetItemHeight(i);
    return CRect(0, top, client.right, top + GetItemHeight(index));
}

int ComboDropList::ItemFromPoint(CPoint point) const
{
    for (int i = GetTopIndex(); i < GetCount(); ++i)
        if (ItemRect(i).PtInRect(point))
            return i;
    return -1;
}

LRESULT ComboDropList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == LB_GETITEMRECT) {
        const CRect item = ItemRect(static_cast<int>(wParam));
        if (auto* rect = reinterpret_cast<RECT*>(lParam))
            *rect = item;
        return item.IsRectEmpty() ? LB_ERR : 1;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void ComboDropList::DrawItem(DRAWITEMSTRUCT* item)
{
    m_combo->drawListItem(item);
}

void ComboDropList::OnLButtonDown(UINT, CPoint point)
{
    const int index = ItemFromPoint(point);
    if (index >= 0)
        SetCurSel(index);
}

void ComboDropList::OnLButtonUp(UINT, CPoint)
{
    m_combo->closeList(true);
}
