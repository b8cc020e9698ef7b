/*
 * Keeps a map of categories with their items and shows it as the flat lines of an owner-drawn list
 * box. Each category has a header line, and its items have lines only while it is expanded, so the
 * item at position p then sits at header line + 1 + p. A line's data points to its category, which
 * is how drawing, clicks and lookups get back from a line to the map. Single lines are inserted
 * and deleted inside changeLines, together with a shiftBelow that keeps the stored header lines in
 * step. Input arrives in WindowProc and reaches Expand or an item's check through toggleLine.
 */
#include "Patient/CCatListBox.h"

#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/WindowClass.h"

#include <cstdint>
#include <iterator>

CCatListBox::CCatListBox() = default;

CCatListBox::~CCatListBox() = default;

BOOL CCatListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The static initializer registers the class on the first call only. CS_DBLCLKS is what makes
    // Windows send WM_LBUTTONDBLCLK, which WindowProc needs to fold a header.
    static const bool catListClassRegistered = [] {
        WNDCLASSW catListClass;
        catListClass.style = CS_DBLCLKS;
        catListClass.lpszClassName = L"KvzCatListBox";
        return RegisterClassW(catListClass);
    }();
    (void)catListClassRegistered;
    return CreateEx(0, L"KvzCatListBox", nullptr, style, rect, parent, id);
}

CatListCategory* CCatListBox::find(const wchar_t* name) const
{
    if (!name)
        return nullptr;
    const auto it = m_categories.find(CString(name));
    return it == m_categories.end() ? nullptr : it->second.get();
}

CatListItem* CCatListBox::itemAt(const wchar_t* category, int position) const
{
    CatListCategory* owner = find(category);
    if (!owner || position < 0 || position >= static_cast<int>(owner->items.size()))
        return nullptr;
    return &*std::next(owner->items.begin(), position);
}

CatListCategory* CCatListBox::categoryOfLine(int line) const
{
    if (line < 0 || line >= GetCount())
        return nullptr;
    return reinterpret_cast<CatListCategory*>(CListBox::GetItemData(line));
}

// The test is strictly greater, so a header at line itself stays. Passing a category's own line
// therefore moves only the headers after it.
void CCatListBox::shiftBelow(int line, int delta)
{
    for (auto& [name, category] : m_categories)
        if (category->line > line)
            category->line += delta;
}

// While lines are inserted or deleted, the stored header lines and the list box lines disagree for
// a moment, and DrawItem would compute item positions from them. The flag makes DrawItem return
// early, and the Invalidate at the end repaints what was skipped.
template <typename Change>
void CCatListBox::changeLines(Change change)
{
    m_drawing = false;
    change();
    m_drawing = true;
    Invalidate();
}

HRESULT CCatListBox::AddCategory(const wchar_t* name)
{
    if (!name)
        return E_POINTER;
    if (!*name || find(name))
        return E_INVALIDARG;
    auto category = std::make_unique<CatListCategory>();
    int line = GetCount();
    if (sorted())
        for (const auto& [other, existing] : m_categories)
            if (other.CompareNoCase(name) > 0 && existing->line >= 0 && existing->line < line)
                line = existing->line;
    CatListCategory* added = category.get();
    m_categories.emplace(CString(name), std::move(category));
    changeLines([&] {
        shiftBelow(line - 1, 1);
        added->line = InsertString(line, name);
        SetItemDataPtr(added->line, added);
    });
    return S_OK;
}

void CCatListBox::SetItemDataPtr(int line, CatListCategory* category)
{
    CListBox::SetItemData(line, reinterpret_cast<std::uintptr_t>(category));
}

int CCatListBox::AddItem(const wchar_t* category, const wchar_t* text, int check)
{
    if (!category)
        return -1;
    if (!find(category) && AddCategory(category) != S_OK)
        return -1;
    CatListCategory* owner = find(category);
    CatListItem item{CString(text ? text : L""), check, 0};
    auto at = owner->items.end();
    // Stopping at the first greater text puts a new item after those that compare equal to it.
    if (sorted())
        for (at = owner->items.begin(); at != owner->items.end(); ++at)
            if (at->text.CompareNoCase(item.text) > 0)
                break;
    const int position = static_cast<int>(std::distance(owner->items.begin(), at));
    owner->items.insert(at, item);
    if (owner->expanded)
        changeLines([&] {
            const int line = owner->line + 1 + position;
            InsertString(line, item.text);
            SetItemDataPtr(line, owner);
            shiftBelow(owner->line, 1);
        });
    return position;
}

HRESULT CCatListBox::RemoveCategory(const wchar_t* name)
{
    if (!name)
        return E_POINTER;
    CatListCategory* category = find(name);
    if (!category)
        return E_INVALIDARG;
    // Deleting at the header's line again and again works because the lines below move up each
    // time. A header at 2 with three shown items takes 4 deletions, and the next header goes from
    // 6 to 2.
    changeLines([&] {
        const int lines = 1 + (category->expanded ? static_cast<int>(category->items.size()) : 0);
        const int header = category->line;
        for (int i = 0; i < lines && header >= 0; ++i)
            DeleteString(header);
        shiftBelow(header, -lines);
    });
    m_categories.erase(CString(name));
    return S_OK;
}

HRESULT CCatListBox::RemoveItem(const wchar_t* category, int position)
{
    if (!category)
        return E_POINTER;
    CatListCategory* owner = find(category);
    if (!owner || !itemAt(category, position))
        return E_INVALIDARG;
    owner->items.erase(std::next(owner->items.begin(), position));
    if (owner->expanded)
        changeLines([&] {
            // The item has left the list but its line is still there, so the old position names
            // the right line.
            DeleteString(owner->line + 1 + position);
            shiftBelow(owner->line, -1);
        });
    return S_OK;
}

HRESULT CCatListBox::DeleteLine(int line)
{
    if (line < 0 || line >= GetCount())
        return E_INVALIDARG;
    CatListCategory* category = categoryOfLine(line);
    if (!category)
        return E_FAIL;
    // The line's data gives the category but not its name, so the map is searched by pointer. The
    // name is copied because removing the category destroys the key it refers to.
    for (auto& [name, owner] : m_categories)
        if (owner.get() == category) {
            const CString key = name;
            return line == category->line ? RemoveCategory(key) : RemoveItem(key, line - category->line - 1);
        }
    return E_FAIL;
}

void CCatListBox::RemoveAllCategories()
{
    m_categories.clear();
}

void CCatListBox::ResetContent()
{
    // The lines go first, since their data points to the categories freed next.
    SendMessage(LB_RESETCONTENT);
    RemoveAllCategories();
}

HRESULT CCatListBox::Expand(const wchar_t* name, bool expand)
{
    CatListCategory* category = find(name);
    if (!category)
        return E_INVALIDARG;
    // Repeating the current state must end here, because a second expansion would insert the same
    // lines again.
    if (category->expanded == expand)
        return S_OK;
    const int count = static_cast<int>(category->items.size());
    changeLines([&] {
        if (expand) {
            int line = category->line;
            for (const CatListItem& item : category->items) {
                ++line;
                // An index of -1 appends, which is the case when the category is the last one in
                // the list box.
                InsertString(line >= GetCount() ? -1 : line, item.text);
                SetItemDataPtr(line, category);
            }
            shiftBelow(category->line, count);
        } else {
            const int next = category->line + 1;
            while (next < GetCount() && categoryOfLine(next) == category)
                DeleteString(next);
            shiftBelow(category->line, -count);
        }
    });
    category->expanded = expand;
    return S_OK;
}

bool CCatListBox::IsExpanded(const wchar_t* name) const
{
    const CatListCategory* category = find(name);
    return category && category->expanded;
}

HRESULT CCatListBox::SelectItem(const wchar_t* name, int position)
{
    if (!name)
        return E_POINTER;
    CatListCategory* category = find(name);
    if (!category || !itemAt(name, position))
        return E_INVALIDARG;
    // A collapsed item has no line to select, so its category is opened first.
    if (!category->expanded)
        Expand(name, true);
    SetCurSel(category->line + 1 + position);
    return S_OK;
}

bool CCatListBox::SetCheckBoxes(bool show)
{
    const bool previous = m_checkBoxes;
    m_checkBoxes = show;
    Invalidate();
    return previous;
}

const wchar_t* CCatListBox::GetCategoryName(int index, bool byLine) const
{
    // Item lines carry their category's pointer too, so header and item lines alike give the name.
    // The returned text belongs to the map key and ends with the category.
    if (byLine) {
        const CatListCategory* category = categoryOfLine(index);
        for (const auto& [name, owner] : m_categories)
            if (category && owner.get() == category)
                return name;
        return nullptr;
    }
    if (index < 0 || index >= GetCategoryCount())
        return nullptr;
    return std::next(m_categories.begin(), index)->first;
}

// The result is the header's list box line, not the place in name order that GetCategoryName takes
// when byLine is false.
int CCatListBox::GetCategoryIndex(const wchar_t* name) const
{
    const CatListCategory* category = find(name);
    return category ? category->line : -1;
}

bool CCatListBox::IsCategory(int line) const
{
    const CatListCategory* category = categoryOfLine(line);
    return category && category->line == line;
}

int CCatListBox::GetItemCount(const wchar_t* name) const
{
    const CatListCategory* category = find(name);
    return category ? static_cast<int>(category->items.size()) : -1;
}

int CCatListBox::GetItemPosition(int line) const
{
    const CatListCategory* category = categoryOfLine(line);
    if (!category || category->line == line)
        return -1;
    return line - category->line - 1;
}

const wchar_t* CCatListBox::GetItemText(const wchar_t* category, int position) const
{
    const CatListItem* item = itemAt(category, position);
    return item ? static_cast<const wchar_t*>(item->text) : nullptr;
}

// An unknown category gives -1, while a position outside the category gives E_INVALIDARG, which is
// also negative as an int.
int CCatListBox::GetItemCheck(const wchar_t* category, int position) const
{
    if (!find(category))
        return -1;
    const CatListItem* item = itemAt(category, position);
    return item ? item->check : E_INVALIDARG;
}

HRESULT CCatListBox::SetItemCheck(const wchar_t* category, int position, int check)
{
    CatListItem* item = itemAt(category, position);
    if (!item)
        return E_INVALIDARG;
    item->check = check;
    if (m_checkBoxes)
        Invalidate();
    return S_OK;
}

int CCatListBox::GetItemData(const wchar_t* category, int position) const
{
    const CatListItem* item = itemAt(category, position);
    return item ? item->data : -1;
}

HRESULT CCatListBox::SetItemData(const wchar_t* category, int position, int data)
{
    if (!category)
        return E_POINTER;
    CatListItem* item = itemAt(category, position);
    if (!item)
        return E_INVALIDARG;
    item->data = data;
    return S_OK;
}

int CCatListBox::FindItem(const wchar_t* category, int start, const wchar_t* text) const
{
    const CatListCategory* owner = find(category);
    if (!owner || !text)
        return -1;
    int position = 0;
    for (const CatListItem& item : owner->items) {
        // The item at start itself is passed over, so -1 includes the first item, and passing the
        // last result finds the next match.
        if (position > start && item.text == text)
            return position;
        ++position;
    }
    return -1;
}

CRect CCatListBox::BoxOf(const CRect& line)
{
    return CRect(line.left + 3, line.top + 1, line.left + line.Height(), line.bottom - 2);
}

void CCatListBox::toggleLine(int line)
{
    CatListCategory* category = categoryOfLine(line);
    if (!category)
        return;
    if (category->line == line) {
        Expand(GetCategoryName(line, true), !category->expanded);
        return;
    }
    if (!m_checkBoxes)
        return;
    CatListItem& item = *std::next(category->items.begin(), line - category->line - 1);
    // Only 0 and 1 flip. Any other value has no box and stays as it is, even when space is pressed
    // on the line.
    if (item.check == 0 || item.check == 1) {
        item.check = 1 - item.check;
        Invalidate();
    }
}

void CCatListBox::pressed(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    for (int line = GetTopIndex(); line < GetCount(); ++line) {
        CRect r;
        CListBox::GetItemRect(line, &r);
        // From here on the boxes start past the bottom of the client area, so no later line can be
        // hit.
        if (r.top + 1 >= client.Height())
            break;
        if (!categoryOfLine(line) || !BoxOf(r).PtInRect(point))
            continue;
        SetCurSel(line);
        toggleLine(line);
        return;
    }
}

LRESULT CCatListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        // The list box's own handling then selects the line under the press.
        pressed(point);
        break;
    case WM_LBUTTONDBLCLK:
        if (const int line = rowAt(point); line >= 0 && IsCategory(line)) {
            SetCurSel(line);
            toggleLine(line);
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && GetCurSel() >= 0)
            toggleLine(GetCurSel());
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CCatListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    const int line = static_cast<int>(item->itemID);
    CatListCategory* category = categoryOfLine(line);
    if (!m_drawing || line < 0 || !category)
        return;
    CDC& dc = *item->pDC;
    const bool enabled = IsWindowEnabled();
    const bool highlight = (item->itemState & ODS_SELECTED) && !(GetStyle() & LBS_NOSEL) && enabled;
    const CRect& r = item->rcItem;
    dc.FillSolidRect(r, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const CRect box = BoxOf(r);
    const bool header = category->line == line;
    if (header) {
        // The header's grey stops one pixel short, which leaves a line in the window colour along
        // its bottom edge.
        if (!highlight)
            dc.FillSolidRect(CRect(r.left, r.top, r.right, r.bottom - 1), GetSysColor(COLOR_BTNFACE));
        dc.FillSolidRect(box, GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        // For the box 3, 1, 16, 14 the centre is x 9, y 7. The bar runs from x 6 to 13, and when
        // collapsed a stroke from y 4 to 11 turns the minus into a plus.
        const int middleY = box.top + box.Height() / 2;
        const int middleX = box.left + box.Width() / 2;
        dc.FillSolidRect(CRect(box.left + 3, middleY, box.right - 3, middleY + 1), ink);
        if (!category->expanded)
            dc.FillSolidRect(CRect(middleX, box.top + 3, middleX + 1, box.bottom - 3), ink);
    } else if (m_checkBoxes) {
        const CatListItem& entry = *std::next(category->items.begin(), line - category->line - 1);
        if (entry.check == 0 || entry.check == 1) {
            dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
            dc.Draw3dRect(box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
            if (entry.check == 1)
                dc.FillSolidRect(CRect(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3),
                                 GetSysColor(COLOR_WINDOWTEXT));
        }
    }
    const COLORREF oldText = dc.SetTextColor(
        GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(GetFont());
    // With check boxes on, items that have no box of their own still leave its space free, so all
    // texts line up.
    const int left = header || m_checkBoxes ? box.right + 3 : r.left + 3;
    dc.DrawText(GetText(line), CRect(left, r.top + 1, r.right, r.bottom), DT_LEFT | DT_SINGLELINE);
    if ((item->itemState & ODS_FOCUS) && enabled)
        dc.Draw3dRect(r, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOWTEXT));
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
}
