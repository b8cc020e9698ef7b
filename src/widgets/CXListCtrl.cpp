/*
 * Implements a report list in which each item carries a vector of records, one per column, beside
 * the native text. The vector's pointer sits in the native item parameter, so the caller's own
 * item value is kept in record 0 instead. Setters look up a record through cell(), change it and
 * in most cases call UpdateSubItem to repaint; a missing record makes them fail without effect.
 * Check boxes, radio buttons and push buttons are objects owned by the records, while
 * m_radioGroups maps a group number to the cells in it. Column changes must keep the header's
 * data, the records and the native columns in step.
 */
#include "widgets/CXListCtrl.h"

#include "platform/WideFormat.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/SystemMetrics.h"
#include "sysutil/sysutil.h"
#include "widgets/CXCombo.h"
#include "widgets/CXEdit.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <sstream>

namespace {

// A colour of -1 asks for the system colour with the given index. Other values pass through
// unchanged, so 0 here is real black.
COLORREF windowColorOr(COLORREF color, int index)
{
    return color == static_cast<COLORREF>(-1) ? GetSysColor(index) : color;
}

} // namespace

CXListCtrl::CXListCtrl(bool textEntrySignalling)
    : m_nHeightPerLine(GetSystemMetrics(SM_CYCAPTION)), m_bTextEntrySignalling(textEntrySignalling)
{
    // The base list must use this header from the start, because GetColumns counts columns by
    // asking the header, and the record lookups depend on that count.
    UseHeader(&m_HeaderCtrl);
    m_HeaderCtrl.SetListCtrl(this);
    m_bHeaderIsSubclassed = true;
    refreshColors();
}

CXListCtrl::~CXListCtrl()
{
    m_pCombo.reset();
    m_pEdit.reset();
    // The item parameters hold the sole owning pointers to the records, so they are freed here,
    // while the base class still has its items.
    for (int i = 0; i < GetItemCount(); ++i)
        freeCells(i);
}

void CXListCtrl::refreshColors()
{
    // 0 in a custom colour means none is set, and the system colour is used. Newly inserted items
    // copy these two values into their records; existing items keep the colours they have.
    m_crWindow = m_crCustomBk ? m_crCustomBk : GetSysColor(COLOR_WINDOW);
    m_crWindowText = m_crCustomText ? m_crCustomText : GetSysColor(COLOR_WINDOWTEXT);
}

// Returns null for an index out of range, and also for an item whose parameter is 0, as it is
// between the native insertion and makeCells or after freeCells. Callers must test the result
// before using it.
XListCtrlCells* CXListCtrl::GetListItemData(int item) const
{
    if (item < 0 || item >= GetItemCount())
        return nullptr;
    return reinterpret_cast<XListCtrlCells*>(GetItemParam(item));
}

// Resolves a column within one item's records. For an item inserted when there were two columns,
// column 2 gives null even after a third column is added, so loops over GetColumns() must test
// each result.
XLISTCTRLDATA* CXListCtrl::cellOf(XListCtrlCells* cells, int sub) const
{
    // The item's own records decide: a column added after the item was
    // inserted has none.
    if (!cells || sub < 0 || sub >= GetColumns() || static_cast<size_t>(sub) >= cells->size())
        return nullptr;
    return (*cells)[static_cast<size_t>(sub)].get();
}

// The common lookup for the cell methods. Null covers a bad item, a bad column and a column
// without a record alike, so callers need no range checks of their own.
XLISTCTRLDATA* CXListCtrl::cell(int item, int sub) const
{
    return cellOf(GetListItemData(item), sub);
}

// Builds the records for a freshly inserted item, all in the same two colours, and hands ownership
// to the item parameter.
bool CXListCtrl::makeCells(int item, COLORREF textColor, COLORREF background)
{
    auto cells = std::make_unique<XListCtrlCells>();
    // At least one record is made even with no columns, because record 0 also holds the item-wide
    // flags and data. cellOf reaches it once a column exists.
    for (int c = 0; c < std::max(GetColumns(), 1); ++c) {
        auto data = std::make_unique<XLISTCTRLDATA>();
        data->crText = textColor;
        data->crBackground = background;
        cells->push_back(std::move(data));
    }
    // The item's parameter holds the pointer, so it is kept at 64 bits.
    if (!SetItemParam(item, reinterpret_cast<LPARAM>(cells.get())))
        return false;
    // Ownership passes to the item only after the parameter has been stored. On failure the
    // unique_ptr still owns the records and frees them on return.
    cells.release();
    return true;
}

// Clearing the parameter after the delete leaves no dangling pointer behind: a second call for the
// same item deletes null, and lookups in between report no records.
void CXListCtrl::freeCells(int item)
{
    delete GetListItemData(item);
    SetItemParam(item, 0);
}

// ---- columns ----

int CXListCtrl::InsertColumn(int col, const LVCOLUMNW* column)
{
    if (!column)
        return -1;
    // The image field carries the heading's check state here, not a picture index. Without
    // LVCF_IMAGE in the mask the state is 2, which means no box.
    const int state = (column->mask & LVCF_IMAGE) ? column->iImage : 2;
    m_HeaderCtrl.InsertColumn(col, state);
    return CListCtrl::InsertColumn(col, column);
}

int CXListCtrl::InsertColumn(int col, const wchar_t* heading, int format, int width, int subItem,
                             int headerCheckState)
{
    LVCOLUMNW column;
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM | LVCF_IMAGE;
    column.fmt = format;
    column.cx = width;
    column.pszText = heading;
    column.iSubItem = subItem;
    column.iImage = headerCheckState;
    // Only column 0 with a format other than left needs the detour below; other cases go straight
    // through.
    if (col != 0 || format == LVCFMT_LEFT)
        return InsertColumn(col, &column);
    // The first column of a report list is always left-aligned; inserting it
    // twice and dropping the first copy gives it the format asked for.
    const int result = InsertColumn(0, &column);
    InsertColumn(1, &column);
    DeleteColumn(0);
    return result;
}

BOOL CXListCtrl::DeleteColumn(int col)
{
    if (col < 0 || col >= GetColumns())
        return false;
    // GetColumns still reports the old count until the base call at the end, so the header's data
    // and the items' records are both removed while col is a valid index.
    m_HeaderCtrl.DeleteColumn(col);
    // Each item's records follow their columns.
    for (int i = 0; i < GetItemCount(); ++i) {
        XListCtrlCells* cells = GetListItemData(i);
        // An item older than this column has no record for it, so there is nothing to remove.
        if (!cells || static_cast<size_t>(col) >= cells->size())
            continue;
        if (col == 0 && cells->size() > 1) {
            // The item's own flags live in its first record.
            const XLISTCTRLDATA& first = *(*cells)[0];
            // Record 1 is about to become record 0, so it must take over the flags that
            // IsSubItemCheckbox and IsSubItemRadio read there. Without the copy, a box in a
            // remaining column would no longer be reported.
            XLISTCTRLDATA& next = *(*cells)[1];
            next.bItemHasButtons = first.bItemHasButtons;
            next.bItemHasCheckboxes = first.bItemHasCheckboxes;
            next.bItemHasRadioButtons = first.bItemHasRadioButtons;
        }
        // Erasing shifts the later records down by one, just as the columns shift: deleting column
        // 1 of A, B, C leaves A, C, with C now at index 1. The erased record's button, box or
        // radio is destroyed with it.
        cells->erase(cells->begin() + col);
    }
    return CListCtrl::DeleteColumn(col);
}

// The header is the one source for the column count; no separate counter is kept that could drift
// from it.
int CXListCtrl::GetColumns() const
{
    return GetHeaderCtrl()->GetItemCount();
}

// Measured on item 0, so an empty list gives 0.
int CXListCtrl::GetItemWidth() const
{
    CRect r;
    return CListCtrl::GetItemRect(0, &r, LVIR_BOUNDS) ? r.Width() : 0;
}

int CXListCtrl::GetHeaderHeight() const
{
    CRect r;
    return m_HeaderCtrl.GetItemRect(0, &r) ? r.Height() : 0;
}

void CXListCtrl::HideHeader()
{
    // Besides hiding the window, this shrinks the header's line height to 2 pixels. The layout has
    // to be redone afterwards for the new height to take effect.
    m_HeaderCtrl.SetHeightPerLine(2);
    SetItemHeight(5);
    m_HeaderCtrl.ShowWindow(SW_HIDE);
    layOutHeader();
}

void CXListCtrl::SetHeaderHeightInLines(int lines)
{
    m_HeaderCtrl.SetHeightInLines(lines);
    layOutHeader();
}

void CXListCtrl::SetHeaderHeightPerLine(int pixels)
{
    m_HeaderCtrl.SetHeightPerLine(pixels);
    layOutHeader();
}

BOOL CXListCtrl::SetHeaderItem(int col, HDITEMW* item)
{
    return m_HeaderCtrl.SendMessage(HDM_SETITEMW, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(item)) != 0;
}

BOOL CXListCtrl::GetHeaderItem(int col, HDITEMW* item) const
{
    return m_HeaderCtrl.GetItem(col, item);
}

int CXListCtrl::GetHeaderCheckedState(int col) const
{
    // The state is read from the header item's image field, the same field InsertColumn and
    // SetHeaderCheckedState fill. 2 stands for no box and is also the answer when there is no
    // header window or the item cannot be read.
    HDITEMW item;
    item.mask = HDI_IMAGE;
    if (!m_HeaderCtrl.GetSafeHwnd() || !m_HeaderCtrl.GetItem(col, &item))
        return 2;
    return item.iImage;
}

BOOL CXListCtrl::SetHeaderCheckedState(int col, int state)
{
    if (col < 0 || col >= GetColumns())
        return false;
    HDITEMW item;
    item.mask = HDI_IMAGE;
    item.iImage = state;
    // The state is held twice: in the header item's image, which GetHeaderCheckedState reads, and
    // in the header's own box. Both must be set, or the two would disagree.
    m_HeaderCtrl.SetItem(col, &item);
    m_HeaderCtrl.SetCheck(col, state);
    m_HeaderCtrl.Invalidate();
    return true;
}

// ---- items ----

int CXListCtrl::InsertItem(int item, const wchar_t* text)
{
    if (item < 0)
        return -1;
    // The colours are copied into the records at this moment, so a later SetTextColor or
    // SetTextBkColor does not recolour the item.
    return InsertItem(item, text, m_crWindowText, m_crWindow);
}

int CXListCtrl::InsertItem(int item, const wchar_t* text, COLORREF textColor, COLORREF background)
{
    const int index = CListCtrl::InsertItem(item, text);
    if (index < 0)
        return index;
    // The native index is used rather than the requested one, since the list may place the item
    // elsewhere, for example when the requested position lies past the end.
    if (!makeCells(index, textColor, background))
        return -1;
    return index;
}

int CXListCtrl::InsertItem(const LVITEMW* item)
{
    if (!item || item->iItem < 0)
        return -1;
    LVITEMW native = *item;
    // The caller's lParam must not reach the native item, because that slot belongs to the record
    // pointer. The value is kept in record 0 below.
    native.mask &= ~LVIF_PARAM;
    const int index = CListCtrl::InsertItem(&native);
    if (index < 0)
        return index;
    if (!makeCells(index, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)))
        return -1;
    // Record 0 gets the list's own colours, the other columns keep the system ones given to
    // makeCells. With no columns the lookup yields null and the image and data are not stored.
    XLISTCTRLDATA* first = cell(index, 0);
    if (first) {
        first->crText = m_crWindowText;
        first->crBackground = m_crWindow;
        first->nImage = (item->mask & LVIF_IMAGE) ? item->iImage : -1;
        // The item value is 32 bits wide, so the upper half of a 64-bit lParam is dropped:
        // 0x100000005 is stored as 5. Pointers do not fit here.
        first->dwItemData = (item->mask & LVIF_PARAM) ? static_cast<DWORD>(item->lParam) : 0;
    }
    return index;
}

BOOL CXListCtrl::DeleteItem(int item)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    // The records go first, while the index still names this item; after the native deletion it
    // would name the next one.
    freeCells(item);
    return CListCtrl::DeleteItem(item);
}

BOOL CXListCtrl::DeleteAllItems()
{
    // The native call drops the parameters, so the records have to be freed before it.
    for (int i = 0; i < GetItemCount(); ++i)
        freeCells(i);
    return CListCtrl::DeleteAllItems();
}

BOOL CXListCtrl::SetItem(const LVITEMW* item)
{
    if (!item || item->iItem < 0)
        return -1;
    LVITEMW native = *item;
    // Letting LVIF_PARAM through would overwrite the record pointer, and the next lookup would
    // treat the caller's value as an address. Unlike InsertItem, this does not store the lParam
    // anywhere; SetItemData is the way to change it.
    native.mask &= ~LVIF_PARAM;
    if (!CListCtrl::SetItem(&native))
        return 0;
    if (XLISTCTRLDATA* data = cell(item->iItem, item->iSubItem); data && (item->mask & LVIF_IMAGE))
        data->nImage = item->iImage;
    UpdateSubItem(item->iItem, item->iSubItem);
    return 1;
}

// Stores the value in record 0, the same field that SetSubItemData reaches with sub 0, so writing
// one changes the other.
BOOL CXListCtrl::SetItemData(int item, DWORD data)
{
    XLISTCTRLDATA* first = cell(item, 0);
    if (!first)
        return false;
    first->dwItemData = data;
    return true;
}

DWORD CXListCtrl::GetItemData(int item) const
{
    // 0 is returned both for a stored 0 and for an item without a record, so it does not prove
    // that the item exists.
    const XLISTCTRLDATA* first = cell(item, 0);
    return first ? first->dwItemData : 0;
}

// Searches from the top and returns the first match; duplicates further down are not seen. Looking
// for 0 also finds items inserted from an LVITEMW without LVIF_PARAM.
int CXListCtrl::FindDataItem(DWORD data) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (const XLISTCTRLDATA* first = cell(i, 0); first && first->dwItemData == data)
            return i;
    return -1;
}

int CXListCtrl::GetCurSel(int* subItem) const
{
    // The column comes from the last click while the returned row comes from the selection, so the
    // two need not belong together after SetCurSel or a keyboard move.
    if (subItem)
        *subItem = m_lastClicked.second;
    return GetNextItem(-1, LVNI_SELECTED);
}

BOOL CXListCtrl::SetCurSel(int item, BOOL ensureVisible)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    SelectOnly(item);
    if (ensureVisible)
        EnsureVisible(item, false);
    return true;
}

// Both values come from the last click, whatever is selected now.
int CXListCtrl::GetLastSel(int* subItem) const
{
    if (subItem)
        *subItem = m_lastClicked.second;
    return m_lastClicked.first;
}

// ---- cells ----

template <typename T>
BOOL CXListCtrl::setField(int item, int sub, T XLISTCTRLDATA::*field, T value, bool repaint)
{
    // The shared path for single-field setters. The repaint flag is off for fields whose change
    // needs no immediate redraw, such as the modified mark or the cell's data.
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    data->*field = value;
    if (repaint)
        UpdateSubItem(item, sub);
    return true;
}

// The type T is deduced from both the field and the fallback, so they must match exactly; this is
// why callers write DWORD{0} or cast -1 to UINT. The fallback is returned when the cell has no
// record.
template <typename T>
T CXListCtrl::getField(int item, int sub, T XLISTCTRLDATA::*field, T absent) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    return data ? data->*field : absent;
}

BOOL CXListCtrl::SetItemText(int item, int sub, const wchar_t* text)
{
    // Passing -1 for both colours resets the cell to the system colours. Colours set earlier with
    // SetItemColors are lost, also through the numeric overloads, so text must be set first and
    // colours second.
    return SetItemText(item, sub, text, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
}

BOOL CXListCtrl::SetItemText(int item, int sub, const wchar_t* text, COLORREF textColor, COLORREF background)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    // A null text leaves the cell's text alone and changes just the colours, while an empty string
    // clears it.
    if (text)
        CListCtrl::SetItemText(item, sub, text);
    data->crText = windowColorOr(textColor, COLOR_WINDOWTEXT);
    data->crBackground = windowColorOr(background, COLOR_WINDOW);
    UpdateSubItem(item, sub);
    return true;
}

BOOL CXListCtrl::SetItemText(int item, int sub, int value)
{
    return SetItemText(item, sub, platform::wformat(L"%d", value).c_str());
}

BOOL CXListCtrl::SetItemText(int item, int sub, unsigned char value)
{
    // Widening to int shows the number: 65 becomes "65", not the letter with that code.
    return SetItemText(item, sub, static_cast<int>(value));
}

BOOL CXListCtrl::SetItemText(int item, int sub, float value)
{
    return SetItemText(item, sub, static_cast<double>(value));
}

BOOL CXListCtrl::SetItemText(int item, int sub, double value)
{
    // Four decimals are always written, so 1.5 becomes "1.5000".
    return SetItemText(item, sub, platform::wformat(L"%.4f", value).c_str());
}

BOOL CXListCtrl::SetItemColors(int item, int sub, COLORREF textColor, COLORREF background)
{
    // Column -1 colours the whole row. Neither branch repaints, so a caller can set many cells and
    // invalidate once; the values are stored as given, without the -1 translation that SetItemText
    // does.
    if (sub == -1) {
        XListCtrlCells* cells = GetListItemData(item);
        if (!cells)
            return false;
        for (int c = 0; c < GetColumns(); ++c)
            if (XLISTCTRLDATA* data = cellOf(cells, c)) {
                data->crText = textColor;
                data->crBackground = background;
            }
        return true;
    }
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    data->crText = textColor;
    data->crBackground = background;
    return true;
}

BOOL CXListCtrl::GetItemColors(int item, int sub, COLORREF& textColor, COLORREF& background) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    // Both outputs are written even on failure, with kNoColor as the mark for an absent cell.
    textColor = data ? data->crText : kNoColor;
    background = data ? data->crBackground : kNoColor;
    return data != nullptr;
}

BOOL CXListCtrl::SetBold(int item, int sub, BOOL bold)
{
    return setField(item, sub, &XLISTCTRLDATA::bBold, bold, true);
}

BOOL CXListCtrl::GetBold(int item, int sub) const
{
    return getField(item, sub, &XLISTCTRLDATA::bBold, 0);
}

BOOL CXListCtrl::SetModified(int item, int sub, BOOL modified)
{
    return setField(item, sub, &XLISTCTRLDATA::bModified, modified, false);
}

BOOL CXListCtrl::GetModified(int item, int sub) const
{
    return getField(item, sub, &XLISTCTRLDATA::bModified, 0);
}

BOOL CXListCtrl::SetSubItemAlignment(int item, int sub, UINT format)
{
    return setField(item, sub, &XLISTCTRLDATA::nTextAlignment, format, true);
}

UINT CXListCtrl::GetSubItemAlignment(int item, int sub) const
{
    return getField(item, sub, &XLISTCTRLDATA::nTextAlignment, static_cast<UINT>(-1));
}

BOOL CXListCtrl::SetSubItemData(int item, int sub, DWORD value)
{
    return setField(item, sub, &XLISTCTRLDATA::dwItemData, value, false);
}

DWORD CXListCtrl::GetSubItemData(int item, int sub) const
{
    return getField(item, sub, &XLISTCTRLDATA::dwItemData, DWORD{0});
}

BOOL CXListCtrl::SetItemImage(int item, int sub, int image)
{
    return setField(item, sub, &XLISTCTRLDATA::nImage, image, true);
}

BOOL CXListCtrl::SetEnabled(BOOL enable, int item, int sub)
{
    XListCtrlCells* cells = GetListItemData(item);
    if (!cells)
        return false;
    if (sub == -1) {
        // Columns without a record are skipped, so a row counts as handled even if it is older
        // than some columns. For a single column the same gap is a failure.
        for (int c = 0; c < GetColumns(); ++c)
            if (XLISTCTRLDATA* data = cellOf(cells, c))
                data->bEnabled = enable;
    } else if (XLISTCTRLDATA* data = cellOf(cells, sub)) {
        data->bEnabled = enable;
    } else {
        return false;
    }
    UpdateSubItem(item, -1);
    return true;
}

BOOL CXListCtrl::GetEnabled(int item, int sub) const
{
    XListCtrlCells* cells = GetListItemData(item);
    if (!cells)
        return false;
    if (sub != -1) {
        const XLISTCTRLDATA* data = cellOf(cells, sub);
        return data ? data->bEnabled : 0;
    }
    // For the whole row one disabled cell is enough for false. Columns without a record do not
    // count against it.
    for (int c = 0; c < GetColumns(); ++c)
        if (const XLISTCTRLDATA* data = cellOf(cells, c); data && !data->bEnabled)
            return false;
    return true;
}

void CXListCtrl::SetEnableByColumn(BOOL enable, int col)
{
    SetEnableByColumns(enable, {static_cast<UINT>(col)});
}

void CXListCtrl::SetEnableByColumns(BOOL enable, const std::vector<UINT>& cols)
{
    // The flag goes into the record and also straight to the control the cell holds, looked at in
    // the order button, check box, radio. Cells without a record are passed over, and one repaint
    // at the end covers all rows.
    for (int i = 0; i < GetItemCount(); ++i)
        for (UINT col : cols) {
            XLISTCTRLDATA* data = cell(i, static_cast<int>(col));
            if (!data)
                continue;
            data->bEnabled = enable;
            if (data->pButton)
                data->pButton->SetEnabled(enable);
            else if (data->pCheckbox)
                data->pCheckbox->SetEnabled(enable);
            else if (data->pRadio)
                data->pRadio->SetEnabled(enable);
        }
    Invalidate();
}

int CXListCtrl::SetAllowUserInput(int item, int sub, int value)
{
    // Item -1 addresses the list-wide flag, which is stored apart from the cells' own; sub is then
    // ignored.
    if (item == -1) {
        m_bAllowUserInput = value;
        return 1;
    }
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return 0;
    data->bAllowUserInput = value;
    return 1;
}

int CXListCtrl::GetAllowUserInput(int item, int sub) const
{
    if (item == -1)
        return m_bAllowUserInput;
    const XLISTCTRLDATA* data = cell(item, sub);
    return data ? data->bAllowUserInput : 0;
}

// Gives check boxes and radio buttons one common type, so that reading a state needs no case
// split. The check box wins if a cell has both, and null means neither.
CXCheckbox* CXListCtrl::boxOf(const XLISTCTRLDATA& data) const
{
    if (data.pCheckbox)
        return data.pCheckbox.get();
    return data.pRadio.get();
}

BOOL CXListCtrl::SetCheckbox(int item, int sub, int state)
{
    XLISTCTRLDATA* data = cell(item, sub);
    XLISTCTRLDATA* first = cell(item, 0);
    if (!data || !first)
        return false;
    // A box already in the cell is destroyed and replaced, so pointers to it must not be kept. The
    // new one takes over the cell's enabled flag, and record 0 is marked so that IsSubItemCheckbox
    // finds it.
    data->pCheckbox = std::make_unique<CXCheckbox>(this);
    data->pCheckbox->SetCheck(state);
    data->pCheckbox->SetEnabled(data->bEnabled);
    first->bItemHasCheckboxes = 1;
    UpdateSubItem(item, sub);
    return true;
}

BOOL CXListCtrl::IsSubItemCheckbox(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    const XLISTCTRLDATA* first = cell(item, 0);
    return data && first && first->bItemHasCheckboxes && data->pCheckbox;
}

BOOL CXListCtrl::SetCheckedState(int item, int sub, int state)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    if (data->pCheckbox)
        data->pCheckbox->SetCheck(state);
    else if (data->pRadio)
        checkRadio(item, sub, state, true);
    else
        return false;
    UpdateSubItem(item, sub);
    return true;
}

int CXListCtrl::GetCheckedState(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return 2;
    // 2 means that the cell has no box at all, which keeps it apart from an unchecked 0.
    const CXCheckbox* box = boxOf(*data);
    return box ? box->GetCheck() : 2;
}

int CXListCtrl::CountCheckedItems(int col) const
{
    int count = 0;
    // Counts state 1 in check boxes alone; checked radios and cells without a box add nothing.
    for (int i = 0; i < GetItemCount(); ++i)
        if (const XLISTCTRLDATA* data = cell(i, col); data && data->pCheckbox && data->pCheckbox->GetCheck() == 1)
            ++count;
    return count;
}

BOOL CXListCtrl::SetRadio(int item, int sub, int group, int state)
{
    XLISTCTRLDATA* data = cell(item, sub);
    XLISTCTRLDATA* first = cell(item, 0);
    if (!data || !first)
        return false;
    data->pRadio = std::make_unique<CXRadioButton>(this);
    data->pRadio->SetEnabled(data->bEnabled);
    data->nRadioGroup = group;
    first->bItemHasRadioButtons = 1;
    // The cell joins its group before checkRadio runs, which finds the members to clear through
    // this map. Groups may span rows and columns.
    m_radioGroups[group].insert({item, sub});
    checkRadio(item, sub, state, true);
    UpdateSubItem(item, sub);
    return true;
}

void CXListCtrl::checkRadio(int item, int sub, int state, bool repaintGroup)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data || !data->pRadio)
        return;
    // The state is set before the early return, so unchecking a radio works but leaves the rest of
    // the group as it was; a group can therefore have none checked.
    data->pRadio->SetCheck(state);
    if (state != 1)
        return;
    // One member of a group is checked at a time.
    for (const auto& [memberItem, memberSub] : m_radioGroups[data->nRadioGroup]) {
        if (memberItem == item && memberSub == sub)
            continue;
        XLISTCTRLDATA* member = cell(memberItem, memberSub);
        // The group holds positions, not pointers, so a position may no longer have a record or a
        // radio and is skipped. With members (0,1), (1,1) and (2,1), checking (1,1) sets the other
        // two to 0.
        if (!member || !member->pRadio)
            continue;
        member->pRadio->SetCheck(0);
        if (repaintGroup)
            UpdateSubItem(memberItem, memberSub);
    }
}

BOOL CXListCtrl::IsSubItemRadio(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    const XLISTCTRLDATA* first = cell(item, 0);
    return data && first && first->bItemHasRadioButtons && data->pRadio;
}

int CXListCtrl::GetRadioGroup(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    return data ? data->nRadioGroup : -1;
}

bool CXListCtrl::GetCheckedRadioButton(int group, int& item, int& sub) const
{
    // find is used instead of the index operator, so that asking about an unknown group does not
    // create an empty one. The outputs are left untouched when false is returned.
    const auto found = m_radioGroups.find(group);
    if (found == m_radioGroups.end())
        return false;
    for (const auto& [memberItem, memberSub] : found->second)
        if (const XLISTCTRLDATA* data = cell(memberItem, memberSub);
            data && data->pRadio && data->pRadio->GetCheck() == 1) {
            item = memberItem;
            sub = memberSub;
            return true;
        }
    return false;
}

bool CXListCtrl::GetCheckedRadioButton(int item, int sub, int& checkedItem, int& checkedSub) const
{
    // -1 serves as no group, which covers a cell without a record. Otherwise the cell's own group
    // is searched, and the checked member may be another cell.
    const int group = GetRadioGroup(item, sub);
    return group != -1 && GetCheckedRadioButton(group, checkedItem, checkedSub);
}

BOOL CXListCtrl::SetComboBox(int item, int sub, BOOL enable, CStringArray* strings, int dropHeight, int initialSel,
                             BOOL sort)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data || !strings)
        return false;
    // An index out of range falls back to the first string. An empty array also ends up with 0,
    // which is why the array size is tested again before the text is read.
    if (initialSel < 0 || initialSel >= strings->GetSize())
        initialSel = 0;
    // Switching off stops here: the text, the strings and the other settings stay as they were.
    // strings must be non-null even then.
    data->bCombo = enable;
    if (!enable)
        return true;
    if (sort && !strings->IsEmpty()) {
        std::vector<CString> entries;
        for (int i = 0; i < strings->GetSize(); ++i)
            entries.push_back(strings->GetAt(i));
        // The caller's array itself is reordered, ignoring case, and the stable sort keeps entries
        // that differ only in case in their old order. initialSel counts in the sorted array: for
        // "pear", "apple" and index 0 the cell shows "apple".
        std::stable_sort(entries.begin(), entries.end(),
                         [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
        for (int i = 0; i < strings->GetSize(); ++i)
            strings->ElementAt(i) = entries[static_cast<size_t>(i)];
    }
    // The record keeps the pointer and not a copy of the strings, so the array has to outlive the
    // cell's use of it.
    data->psa = strings;
    data->nComboListHeight = dropHeight;
    data->nInitialComboSel = initialSel;
    data->bSort = sort;
    const wchar_t* selected = initialSel < strings->GetSize() ? static_cast<const wchar_t*>(strings->GetAt(initialSel))
                                                              : L"";
    // The choice is written as the cell's ordinary text, which is where GetComboText reads it. The
    // base method is called so that the cell's colours are not reset.
    CListCtrl::SetItemText(item, sub, selected);
    UpdateSubItem(item, sub);
    return true;
}

BOOL CXListCtrl::IsSubItemCombo(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    return data ? data->bCombo : 0;
}

CString CXListCtrl::GetComboText(int item, int sub) const
{
    if (!cell(item, sub))
        return CString();
    return CString(GetItemText(item, sub).c_str());
}

BOOL CXListCtrl::SetEdit(int item, int sub, BOOL edit)
{
    return setField(item, sub, &XLISTCTRLDATA::bEdit, edit, false);
}

BOOL CXListCtrl::SetButton(int item, int sub, const wchar_t* text, int width)
{
    XLISTCTRLDATA* data = cell(item, sub);
    XLISTCTRLDATA* first = cell(item, 0);
    if (!data || !first)
        return false;
    data->pButton = std::make_unique<CXButton>(this, text, width);
    data->pButton->SetEnabled(data->bEnabled);
    first->bItemHasButtons = 1;
    // Needs a window to measure the font and leaves an existing image list in place. Once the list
    // has been attached, later buttons skip this block.
    if (!GetImageList() && GetSafeHwnd()) {
        // A one-pixel-wide image list makes the rows tall enough for a
        // button.
        CClientDC dc(this);
        dc.SelectObject(GetFont());
        // The extent of a tall and a descending letter plus 5 pixels gives the row height: text 16
        // pixels high gives 21. MeasureRow uses this value as its lower limit.
        m_nButtonTextHeight = dc.GetTextExtent(L"Wy").cy + 5;
        m_ButtonImageList.Create(1, m_nButtonTextHeight, 0, 1, 1);
        SetImageList(&m_ButtonImageList);
    }
    UpdateSubItem(item, sub);
    return true;
}

BOOL CXListCtrl::SetButtonText(int item, int sub, const wchar_t* text)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data || !data->pButton)
        return false;
    data->pButton->SetText(text);
    UpdateSubItem(item, sub);
    return true;
}

CString CXListCtrl::GetButtonText(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    return data && data->pButton ? data->pButton->GetText() : CString();
}

BOOL CXListCtrl::SetButtonWidth(int item, int sub, int width)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data || !data->pButton)
        return false;
    data->pButton->SetWidth(width);
    UpdateSubItem(item, sub);
    return true;
}

int CXListCtrl::GetButtonWidth(int item, int sub) const
{
    const XLISTCTRLDATA* data = cell(item, sub);
    return data && data->pButton ? data->pButton->GetWidth() : 0;
}

BOOL CXListCtrl::SetProgress(int item, int sub, int showText, const wchar_t* format)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    data->bShowProgress = 1;
    data->nProgressPercent = 0;
    // A null format is stored as an empty string, and the percentage starts at 0 again even if the
    // cell already showed progress.
    data->strProgressText = format ? format : L"";
    data->bShowProgressMessage = showText;
    UpdateSubItem(item, sub);
    return true;
}

BOOL CXListCtrl::UpdateProgress(int item, int sub, int percent)
{
    // The percentage is stored as given, without limiting it to 0 to 100. It does not turn the bar
    // on; SetProgress does that.
    return setField(item, sub, &XLISTCTRLDATA::nProgressPercent, percent, true);
}

BOOL CXListCtrl::DeleteProgress(int item, int sub)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    data->bShowProgress = 0;
    data->nProgressPercent = 0;
    UpdateSubItem(item, sub);
    return true;
}

void CXListCtrl::UpdateSubItem(int item, int sub)
{
    (void)item;
    (void)sub;
    // Windows here repaint whole; the cell's rectangle is not kept apart.
    if (GetSafeHwnd())
        Invalidate();
}

BOOL CXListCtrl::GetSubItemRect(int item, int sub, int code, CRect& rect) const
{
    if (!CListCtrl::GetSubItemRect(item, sub, code, rect))
        return false;
    if (sub != 0)
        return true;
    // Column 0's rectangle ends where the next shown column starts.
    for (int c = 1; c < GetColumns(); ++c)
        if (GetColumnWidth(c) > 0) {
            CRect next;
            CListCtrl::GetSubItemRect(item, c, code, next);
            rect.right = std::min(rect.right, next.left);
            break;
        }
    return true;
}

// ---- appearance and persistence ----

int CXListCtrl::SetEllipsis(int ellipsis)
{
    // Returns the previous setting, so a caller can restore it later. Nothing is repainted here.
    return std::exchange(m_bUseEllipsis, ellipsis);
}

DWORD CXListCtrl::SetExtendedStyleX(DWORD style)
{
    return std::exchange(m_dwExtendedStyleX, style);
}

BOOL CXListCtrl::SetTextColor(COLORREF color)
{
    // The base list gets the raw value, while refreshColors works out the colour used for new
    // items, where 0 falls back to the system colour.
    CListCtrl::SetTextColor(color);
    m_crCustomText = color;
    refreshColors();
    return 1;
}

BOOL CXListCtrl::SetTextBkColor(COLORREF color)
{
    CListCtrl::SetBkColor(color);
    m_crCustomBk = color;
    refreshColors();
    return 1;
}

void CXListCtrl::SetEmptyMessage(const wchar_t* message, COLORREF color)
{
    // Null changes neither the text nor the colour; an empty string is the way to remove the
    // message.
    if (!message)
        return;
    // Values up to 0xFFFF name a string resource; the widgets library has
    // no string table, so such an id leaves the message empty.
    const auto value = reinterpret_cast<std::uintptr_t>(message);
    m_strEmptyMessage = value <= 0xFFFF ? L"" : message;
    m_crEmptyMessage = color;
    if (GetSafeHwnd())
        Invalidate();
}

void CXListCtrl::SetItemHeight(int pixels)
{
    // The font object is reused, so the old font must be released before a new one is created in
    // it.
    m_RowFont.DeleteObject();
    m_RowFont.CreateFont(pixels + 2 * m_nPadding, 0, nullptr);
    SetFont(&m_RowFont, true);
    // The measuring comes after SetFont because GetFont has to return the new row font; otherwise
    // the line height would describe the old one.
    CClientDC dc(this);
    dc.SelectObject(GetFont());
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    m_nHeightPerLine = metrics.tmHeight + 4 * m_nPadding;
    // The height is stored as a multiple of the line height and not below one line. With a line
    // height of 20, 40 pixels give 2.0, while 5 pixels give 0.25 and are raised to 1.0, so
    // GetItemHeight then reports 20.
    m_fHeightInLines = std::max(std::abs(static_cast<float>(pixels) / static_cast<float>(m_nHeightPerLine)), 1.0f);
    layOutHeader();
    Invalidate();
}

void CXListCtrl::SetItemHeightInLines(int lines)
{
    CClientDC dc(this);
    dc.SelectObject(GetFont());
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    m_nHeightPerLine = metrics.tmHeight + 4 * m_nPadding;
    m_fHeightInLines = static_cast<float>(lines);
    m_RowFont.DeleteObject();
    m_RowFont.CreateFont(lines * m_nHeightPerLine, 0, nullptr);
    SetFont(&m_RowFont, true);
    Invalidate();
}

int CXListCtrl::GetItemHeight() const
{
    // The product is cut to whole pixels: a line height of 25 with 1.5 lines gives 37.
    return static_cast<int>(static_cast<float>(m_nHeightPerLine) * m_fHeightInLines);
}

int CXListCtrl::MeasureRow() const
{
    const int measured = CListCtrl::MeasureRow();
    // Until SetButton has measured a button the value is not above 0 and the base measurement
    // stands alone.
    return m_nButtonTextHeight > 0 ? std::max(measured, m_nButtonTextHeight) : measured;
}

BOOL CXListCtrl::SaveColumns(const wchar_t* section, const wchar_t* key)
{
    if (!section || !*section || !key || !*key || GetColumns() == 0)
        return false;
    std::wstring widths;
    // Widths are joined with commas in column order: 100, 0 and 80 are stored as "100,0,80", so a
    // hidden column keeps its place.
    for (int c = 0; c < GetColumns(); ++c) {
        if (c)
            widths += L",";
        widths += platform::wformat(L"%d", GetColumnWidth(c));
    }
    sysutil::WriteProfileStringW(section, key, widths.c_str());
    return true;
}

BOOL CXListCtrl::LoadColumns(const wchar_t* section, const wchar_t* key)
{
    if (!section || !*section || !key || !*key)
        return false;
    std::wstring stored = sysutil::GetProfileStringW(section, key, L"");
    // Line breaks count as separators too. A carriage return and line feed pair becomes two
    // commas, and the empty part between them is skipped below.
    std::replace_if(stored.begin(), stored.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L',');
    std::wstringstream parts(stored);
    std::wstring part;
    int col = 0;
    // Stops at whichever runs out first: surplus widths are ignored, and columns without a stored
    // width keep theirs.
    while (col < GetColumns() && std::getline(parts, part, L',')) {
        // An empty part does not use up a column, so "100,,80" sets column 0 to 100 and column 1
        // to 80.
        if (part.empty())
            continue;
        SetColumnWidth(col++, static_cast<int>(std::wcstol(part.c_str(), nullptr, 10)));
    }
    return true;
}

void CXListCtrl::SendRegisteredMessage(UINT message, int item, int sub, bool send)
{
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd())
        return;
    // Going through a signed pointer-sized integer keeps an item of -1 as -1 at 64 bits.
    const WPARAM wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(item));
    // The control's id goes in the high 16 bits and the column in the low 16: id 5 and column 3
    // give 0x00050003. The mask stops a column of -1 from overwriting the id; the receiver sees it
    // as 0xFFFF.
    const LPARAM lParam = static_cast<LPARAM>((GetDlgCtrlID() << 16) | (static_cast<UINT>(sub) & 0xFFFF));
    // Sending returns after the parent has handled the message, whereas posting returns at once,
    // so by then the item may have moved or gone.
    if (send)
        parent->SendMessage(message, wParam, lParam);
    else
        parent->PostMessage(message, wParam, lParam);
}
