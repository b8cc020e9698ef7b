/*
 * Keeps a vector of items and serves it as a list box, both through methods and through LB_
 * messages that WindowProc maps onto them. AddString chooses a place and InsertString is given
 * one; both end in insertAt, which measures the item and shifts the selection and the anchor.
 * Mouse and key input change the selection first and then call notifySelectionChange, while
 * SetCurSel and SetSel tell the parent nothing. Painting, GetItemRect and rowAt all lay rows out
 * from m_top with heightOf, so what is drawn and what is hit agree.
 */
#include "platform/gui/CListBox.h"

#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QWidget>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Compares lower-cased characters one by one. When the common part is equal the shorter string
// goes first, so "ab" comes before "ABC".
int listBoxCompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"OwnerDrawListBox", nullptr, style, rect, parent, id);
}

int CListBox::OnCreate()
{
    // A fixed-height list asks its owner once, for no item in particular.
    if (!variable()) {
        MEASUREITEMSTRUCT measure;
        // Starts from the current height, so a MeasureItem that leaves the request alone keeps it.
        // An answer of 0 is ignored as well.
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
    // The pointer is needed as data before the insertion, because sortedPlace hands it to
    // CompareItem. insertAt derives the same value under the same style test, so the two tests
    // have to stay alike.
    const std::uintptr_t data =
        (style & LBS_OWNERDRAWVARIABLE) && !(style & LBS_HASSTRINGS) ? reinterpret_cast<std::uintptr_t>(text) : 0;
    return insertAt((style & LBS_SORT) ? sortedPlace(text, data) : GetCount(), text);
}

// Stops at the first item the new one must precede, so it passes equal items: "b" added to a, B, c
// gets index 2. If nothing stops the scan the result is GetCount(), which appends. The result is
// in order only if the items already were.
int CListBox::sortedPlace(const wchar_t* text, std::uintptr_t data)
{
    const bool byOwner = ownerDrawn() && !(GetStyle() & LBS_HASSTRINGS);
    const std::wstring added = text ? text : L"";
    int index = 0;
    for (; index < GetCount(); ++index) {
        if (!byOwner) {
            if (listBoxCompareNoCase(added, m_items[static_cast<size_t>(index)].text) < 0)
                break;
            continue;
        }
        COMPAREITEMSTRUCT compare;
        // The new item has no index yet, so -1 stands in for it and the owner has to judge it by
        // itemData1.
        compare.itemID1 = static_cast<UINT>(-1);
        compare.itemData1 = data;
        compare.itemID2 = static_cast<UINT>(index);
        compare.itemData2 = m_items[static_cast<size_t>(index)].data;
        if (CompareItem(&compare) < 0)
            break;
    }
    return index;
}

int CListBox::InsertString(int index, const wchar_t* text)
{
    // An index equal to the count is accepted as the end: with 3 items, both -1 and 3 insert at 3.
    if (index < -1 || index > GetCount())
        return static_cast<int>(LB_ERR);
    return insertAt(index < 0 ? GetCount() : index, text);
}

// The index must already lie in 0 to GetCount(), because the iterator arithmetic below does not
// check it.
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
        // The owner is asked before the item is stored, so itemID is the index the item is about
        // to take and GetCount() does not include it yet.
        measure.itemID = static_cast<UINT>(index);
        measure.itemHeight = static_cast<UINT>(m_itemHeight);
        measure.itemData = item.data;
        MeasureItem(&measure);
        item.height = static_cast<int>(measure.itemHeight);
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    // Items from the index on have moved down by one, so the selection and the anchor follow their
    // items: selection 2 becomes 3 after an insertion at 2. With nothing selected, -1 stays below
    // every possible index.
    if (m_selection >= index)
        ++m_selection;
    if (m_anchor >= index)
        ++m_anchor;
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
    if (m_anchor == index)
        m_anchor = -1;
    else if (m_anchor > index)
        --m_anchor;
    // The top row may have been the last one. The inner max keeps the upper bound at 0 for an
    // emptied list, since clamp needs a range that is not reversed.
    m_top = std::clamp(m_top, 0, std::max(GetCount() - 1, 0));
    Invalidate();
    return GetCount();
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    if (!valid(index) || !rect)
        return static_cast<int>(LB_ERR);
    // At most one of the two loops runs: the first adds heights for a row below the top, the
    // second subtracts them for a row scrolled off above. With top 2 and rows of 16, row 4 gets y
    // 32 and row 0 gets -32.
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

// An index outside the list falls back to the list-wide height, so GetItemHeight answers with that
// and not with LB_ERR.
int CListBox::heightOf(int index) const
{
    return variable() && valid(index) ? m_items[static_cast<size_t>(index)].height : m_itemHeight;
}

void CListBox::ResetContent()
{
    m_items.clear();
    m_selection = -1;
    m_anchor = -1;
    m_top = 0;
    Invalidate();
}

int CListBox::visibleRows() const
{
    CRect client;
    GetClientRect(&client);
    // Counts whole rows: a client 100 high with rows of 16 gives 6. The test guards the division.
    return m_itemHeight > 0 ? client.Height() / m_itemHeight : 0;
}

void CListBox::scrollIntoView(int index)
{
    // Scrolls as little as possible: with 6 rows and top 0, index 8 sets the top to 3 and becomes
    // the last row shown. Without the minimum of 1, a window lower than one row would put the top
    // one past the index.
    const int rows = std::max(visibleRows(), 1);
    if (index < m_top)
        m_top = index;
    else if (index >= m_top + rows)
        m_top = index - rows + 1;
}

int CListBox::SetCurSel(int index)
{
    if (several())
        return static_cast<int>(LB_ERR);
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

int CListBox::SetSel(int index, BOOL select)
{
    if (!several() || (index != -1 && !valid(index)))
        return static_cast<int>(LB_ERR);
    // Changes the flags alone; the current row and the anchor stay where they are.
    if (index == -1)
        for (Item& item : m_items)
            item.selected = select != 0;
    else
        m_items[static_cast<size_t>(index)].selected = select != 0;
    Invalidate();
    return 0;
}

int CListBox::GetSel(int index) const
{
    if (!valid(index))
        return static_cast<int>(LB_ERR);
    // The selection lives in two places: in the items' flags for a list of several selections, in
    // m_selection otherwise.
    return several() ? (m_items[static_cast<size_t>(index)].selected ? 1 : 0) : (index == m_selection ? 1 : 0);
}

int CListBox::GetSelCount() const
{
    if (!several())
        return static_cast<int>(LB_ERR);
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const Item& item) { return item.selected; }));
}

int CListBox::GetSelItems(int maxItems, int* items) const
{
    if (!several())
        return static_cast<int>(LB_ERR);
    int count = 0;
    // A null array ends the loop at once and gives 0, as does a maxItems of 0 or less.
    for (int index = 0; index < GetCount() && count < maxItems && items; ++index)
        if (m_items[static_cast<size_t>(index)].selected)
            items[count++] = index;
    return count;
}

int CListBox::find(int start, const wchar_t* text, bool exact) const
{
    const int count = GetCount();
    if (!text || count == 0)
        return static_cast<int>(LB_ERR);
    const std::wstring wanted(text);
    // The search starts just after start and reaches start itself last: with 5 items and start 3
    // the order is 4, 0, 1, 2, 3. A start outside the list begins at 0.
    const int first = start < 0 || start >= count ? 0 : start + 1;
    for (int step = 0; step < count; ++step) {
        const int index = (first + step) % count;
        const std::wstring& candidate = m_items[static_cast<size_t>(index)].text;
        // A text shorter than the wanted prefix stays short after substr and so cannot compare
        // equal.
        const std::wstring compared = exact ? candidate : candidate.substr(0, wanted.size());
        if (listBoxCompareNoCase(compared, wanted) == 0)
            return index;
    }
    return static_cast<int>(LB_ERR);
}

int CListBox::FindStringExact(int start, const wchar_t* text) const
{
    return find(start, text, true);
}

int CListBox::FindString(int start, const wchar_t* text) const
{
    return find(start, text, false);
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
    // In a variable-height list a valid index changes that one item. Any other case changes the
    // list-wide height, which is also what new items start from when they are measured.
    if (variable() && valid(index))
        m_items[static_cast<size_t>(index)].height = static_cast<int>(height);
    else
        m_itemHeight = static_cast<int>(height);
    Invalidate();
    return 0;
}

std::uintptr_t CListBox::GetItemData(int index) const
{
    // The error is LB_ERR cast to unsigned, so an item whose data has all bits set reads the same
    // as a bad index.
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
    // One row less than a page keeps a row of the old view in sight: 6 visible rows move by 5.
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
    // An empty list has last at -1, which would give clamp a reversed range, so this test has to
    // come first.
    if (last < 0)
        return;
    target = std::clamp(target, 0, last);
    // At either end the clamp gives back the current row, and the parent is not told of a change
    // that did not happen.
    if (target == current)
        return;
    SelectByKey(target);
    notifySelectionChange();
}

int CListBox::SelectByKey(int index)
{
    if (!several())
        return SetCurSel(index);
    selectAlone(index);
    return index;
}

// The index must be valid; it is used here unchecked.
void CListBox::selectAlone(int index)
{
    for (Item& item : m_items)
        item.selected = false;
    m_items[static_cast<size_t>(index)].selected = true;
    m_selection = m_anchor = index;
    scrollIntoView(index);
    Invalidate();
}

int CListBox::rowAt(CPoint point) const
{
    for (int index = m_top; index < GetCount(); ++index) {
        CRect row;
        GetItemRect(index, &row);
        // Rows run downwards from m_top, so once a row starts below the point no later one can
        // contain it.
        if (row.top > point.y)
            break;
        if (row.PtInRect(point))
            return index;
    }
    return -1;
}

void CListBox::OnLButtonDown(UINT flags, CPoint point)
{
    // The focus is taken even when the press lands below the last row, where nothing is selected
    // and nobody is told.
    SetFocus();
    const int row = rowAt(point);
    if (row < 0)
        return;
    const DWORD style = GetStyle();
    if (!several()) {
        SetCurSel(row);
    } else if ((style & LBS_MULTIPLESEL) || (flags & MK_CONTROL)) {
        Item& item = m_items[static_cast<size_t>(row)];
        item.selected = !item.selected;
        // A toggle also moves the anchor, so a later Shift press ranges from this row.
        m_selection = m_anchor = row;
        Invalidate();
    } else if ((flags & MK_SHIFT) && valid(m_anchor)) {
        // The range replaces the old selection, and the anchor stays put: from anchor 4, Shift on
        // 7 selects 4 to 7 and then Shift on 2 selects 2 to 4.
        for (int index = 0; index < GetCount(); ++index)
            m_items[static_cast<size_t>(index)].selected =
                index >= std::min(m_anchor, row) && index <= std::max(m_anchor, row);
        m_selection = row;
        Invalidate();
    } else {
        selectAlone(row);
    }
    notifySelectionChange();
}

void CListBox::notifySelectionChange()
{
    if (!(GetStyle() & LBS_NOTIFY))
        return;
    const WPARAM command = MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), static_cast<int>(LBN_SELCHANGE));
    // The handle is taken before sending, because a handler may destroy the list. It is looked up
    // again below before the parent is asked for.
    const HWND self = GetSafeHwnd();
    // The list gets the command itself first, and a nonzero answer keeps it from the parent.
    if (SendMessage(OCM_COMMAND, command, reinterpret_cast<LPARAM>(self)) != 0)
        return;
    if (CWnd::FromHandle(self) && GetParent())
        GetParent()->SendMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(self));
}

void CListBox::drawText(CDC& dc, const DRAWITEMSTRUCT& item)
{
    const bool enabled = IsWindowEnabled();
    // A disabled list shows its selected row without the highlight, in grey text.
    const bool highlight = (item.itemState & ODS_SELECTED) && enabled;
    dc.FillSolidRect(item.rcItem, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldText =
        dc.SetTextColor(GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(GetFont());
    const CRect& r = item.rcItem;
    dc.DrawText(m_items[item.itemID].text, CRect(r.left + 2, r.top, r.right, r.bottom),
                DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // One context serves all the rows of a paint, so the font, mode and colour are put back for
    // whatever is drawn next.
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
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
        const bool selected = several() ? m_items[static_cast<size_t>(index)].selected : index == m_selection;
        if (selected)
            item.itemState = ODS_SELECTED;
        // The focus mark follows the current row, which in a list of several selections may have
        // been toggled off and so be focused but not selected.
        if (index == m_selection && focused)
            item.itemState |= ODS_FOCUS;
        item.pDC = &dc;
        item.rcItem = CRect(0, y, client.right, y + heightOf(index));
        item.itemData = m_items[static_cast<size_t>(index)].data;
        if (ownerDrawn())
            DrawItem(&item);
        else
            drawText(dc, item);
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
    case LB_SETSEL:
        // Here the index travels in lParam and the new state in wParam, the reverse of what the
        // shared index variable assumes.
        return SetSel(static_cast<int>(lParam), wParam != 0);
    case LB_GETSEL:
        return GetSel(index);
    case LB_GETSELCOUNT:
        return GetSelCount();
    case LB_GETSELITEMS:
        return GetSelItems(index, reinterpret_cast<int*>(lParam));
    case LB_FINDSTRING:
        return FindString(index, reinterpret_cast<const wchar_t*>(lParam));
    case LB_FINDSTRINGEXACT:
        return FindStringExact(index, reinterpret_cast<const wchar_t*>(lParam));
    case LB_GETCURSEL:
        return GetCurSel();
    case LB_GETTEXT: {
        if (!valid(index) || !lParam)
            return LB_ERR;
        const std::wstring& text = m_items[static_cast<size_t>(index)].text;
        // The terminator is copied too and no buffer size is passed, so the caller has to provide
        // room for LB_GETTEXTLEN plus one characters.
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
