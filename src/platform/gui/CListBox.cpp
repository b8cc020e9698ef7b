#include "platform/gui/CListBox.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QWidget>

#include <algorithm>
#include <cwchar>

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"OwnerDrawListBox", nullptr, style, rect, parent, id);
}

int CListBox::OnCreate()
{
    // A fixed-height list asks its owner once, for no item in particular.
    if (!variable()) {
        MEASUREITEMSTRUCT measure;
        measure.itemHeight = static_cast<UINT>(m_itemHeight);
        MeasureItem(&measure);
        if (measure.itemHeight > 0)
            m_itemHeight = static_cast<int>(measure.itemHeight);
    }
    return CWnd::OnCreate();
}

int CListBox::AddString(const wchar_t* text)
{
    const DWORD style = GetStyle();
    const std::uintptr_t data =
        (style & LBS_OWNERDRAWVARIABLE) && !(style & LBS_HASSTRINGS) ? reinterpret_cast<std::uintptr_t>(text) : 0;
    int index = GetCount();
    if (style & LBS_SORT) {
        for (index = 0; index < GetCount(); ++index) {
            COMPAREITEMSTRUCT compare;
            compare.itemID1 = static_cast<UINT>(-1);
            compare.itemData1 = data;
            compare.itemID2 = static_cast<UINT>(index);
            compare.itemData2 = m_items[static_cast<size_t>(index)].data;
            if (CompareItem(&compare) < 0)
                break;
        }
    }
    return insertAt(index, text);
}

int CListBox::InsertString(int index, const wchar_t* text)
{
    if (index < -1 || index > GetCount())
        return static_cast<int>(LB_ERR);
    return insertAt(index < 0 ? GetCount() : index, text);
}

int CListBox::insertAt(int index, const wchar_t* text)
{
    const DWORD style = GetStyle();
    Item item;
    if ((style & LBS_OWNERDRAWVARIABLE) && !(style & LBS_HASSTRINGS))
        item.data = reinterpret_cast<std::uintptr_t>(text);
    else
        item.text = text ? text : L"";
    if (variable()) {
        MEASUREITEMSTRUCT measure;
        measure.itemID = static_cast<UINT>(index);
        measure.itemHeight = static_cast<UINT>(m_itemHeight);
        measure.itemData = item.data;
        MeasureItem(&measure);
        item.height = static_cast<int>(measure.itemHeight);
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    if (m_selection >= index)
        ++m_selection;
    Invalidate();
    return index;
}

int CListBox::DeleteString(int index)
{
    if (!valid(index))
        return static_cast<int>(LB_ERR);
    m_items.erase(m_items.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    m_top = std::clamp(m_top, 0, std::max(GetCount() - 1, 0));
    Invalidate();
    return GetCount();
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    if (!valid(index) || !rect)
        return static_cast<int>(LB_ERR);
    int y = 0;
    for (int i = m_top; i < index; ++i)
        y += heightOf(i);
    for (int i = index; i < m_top; ++i)
        y -= heightOf(i);
    CRect client;
    GetClientRect(&client);
    *rect = CRect(0, y, client.right, y + heightOf(index));
    return 0;
}

int CListBox::heightOf(int index) const
{
    return variable() && valid(index) ? m_items[static_cast<size_t>(index)].height : m_itemHeight;
}

void CListBox::ResetContent()
{
    m_items.clear();
    m_selection = -1;
    m_top = 0;
    Invalidate();
}

int CListBox::visibleRows() const
{
    CRect client;
    GetClientRect(&client);
    return m_itemHeight > 0 ? client.Height() / m_itemHeight : 0;
}

void CListBox::scrollIntoView(int index)
{
    const int rows = std::max(visibleRows(), 1);
    if (index < m_top)
        m_top = index;
    else if (index >= m_top + rows)
        m_top = index - rows + 1;
}

int CListBox::SetCurSel(int index)
{
    if (!valid(index)) {
        m_selection = -1;
        Invalidate();
        return static_cast<int>(LB_ERR);
    }
    m_selection = index;
    scrollIntoView(index);
    Invalidate();
    return index;
}

int CListBox::SetTopIndex(int index)
{
    if (!valid(index))
        return static_cast<int>(LB_ERR);
    m_top = index;
    Invalidate();
    return 0;
}

int CListBox::GetItemHeight(int index) const
{
    return heightOf(index);
}

int CListBox::SetItemHeight(int index, UINT height)
{
    if (height == 0 || height > 255)
        return static_cast<int>(LB_ERR);
    if (variable() && valid(index))
        m_items[static_cast<size_t>(index)].height = static_cast<int>(height);
    else
        m_itemHeight = static_cast<int>(height);
    Invalidate();
    return 0;
}

std::uintptr_t CListBox::GetItemData(int index) const
{
    return valid(index) ? m_items[static_cast<size_t>(index)].data : static_cast<std::uintptr_t>(LB_ERR);
}

int CListBox::SetItemData(int index, std::uintptr_t data)
{
    if (!valid(index))
        return static_cast<int>(LB_ERR);
    m_items[static_cast<size_t>(index)].data = data;
    return 0;
}

std::wstring CListBox::GetText(int index) const
{
    return valid(index) ? m_items[static_cast<size_t>(index)].text : std::wstring();
}

void CListBox::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    const int last = GetCount() - 1;
    const int current = m_selection;
    const int page = std::max(visibleRows() - 1, 1);
    int target = -1;
    switch (key) {
    case VK_DOWN:
        target = current < 0 ? 0 : current + 1;
        break;
    case VK_UP:
        target = current < 0 ? 0 : current - 1;
        break;
    case VK_NEXT:
        target = current < 0 ? 0 : current + page;
        break;
    case VK_PRIOR:
        target = current < 0 ? 0 : current - page;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = last;
        break;
    default:
        CWnd::OnKeyDown(key, repeatCount, flags);
        return;
    }
    if (last < 0)
        return;
    target = std::clamp(target, 0, last);
    if (target != current)
        SelectByKey(target);
}

void CListBox::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    const bool focused = widget() && widget()->hasFocus();
    int y = 0;
    for (int index = m_top; index < GetCount(); y += heightOf(index), ++index) {
        if (y >= client.bottom)
            break;
        DRAWITEMSTRUCT item;
        item.itemID = static_cast<UINT>(index);
        if (index == m_selection)
            item.itemState = ODS_SELECTED | (focused ? ODS_FOCUS : 0);
        item.pDC = &dc;
        item.rcItem = CRect(0, y, client.right, y + heightOf(index));
        item.itemData = m_items[static_cast<size_t>(index)].data;
        DrawItem(&item);
    }
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING:
        return AddString(reinterpret_cast<const wchar_t*>(lParam));
    case LB_INSERTSTRING:
        return InsertString(index, reinterpret_cast<const wchar_t*>(lParam));
    case LB_DELETESTRING:
        return DeleteString(index);
    case LB_GETITEMRECT:
        return GetItemRect(index, reinterpret_cast<RECT*>(lParam));
    case LB_RESETCONTENT:
        ResetContent();
        return 0;
    case LB_SETCURSEL:
        return SetCurSel(index);
    case LB_GETCURSEL:
        return GetCurSel();
    case LB_GETTEXT: {
        if (!valid(index) || !lParam)
            return LB_ERR;
        const std::wstring& text = m_items[static_cast<size_t>(index)].text;
        std::wmemcpy(reinterpret_cast<wchar_t*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETTEXTLEN:
        return valid(index) ? static_cast<LRESULT>(m_items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_GETCOUNT:
        return GetCount();
    case LB_GETTOPINDEX:
        return GetTopIndex();
    case LB_SETTOPINDEX:
        return SetTopIndex(index);
    case LB_GETITEMDATA:
        return static_cast<LRESULT>(GetItemData(index));
    case LB_SETITEMDATA:
        return SetItemData(index, static_cast<std::uintptr_t>(lParam));
    case LB_SETITEMHEIGHT:
        return SetItemHeight(index, static_cast<UINT>(lParam));
    case LB_GETITEMHEIGHT:
        return GetItemHeight(index);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
