/*
 * Runs a report list under a child header control, which is the source of column widths, formats
 * and positions. Rows live in m_rows; an owner-data list keeps just a count and a sparse map of
 * row states, and asks for cell texts through LVN_GETDISPINFOW. Clicks, keys and SetItemState go
 * through updateStates, which writes all the new states before it reports any change. Notices pass
 * through reflect, to the control itself first and then to the parent. layOutHeader has to run
 * after a resize or a sideways scroll, because it places the header and sets where the rows begin.
 */
#include "platform/gui/CListCtrl.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/ListRightClick.h"
#include "platform/gui/SysColor.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <vector>

#include <QImage>

namespace {

// Space kept free on both the left and the right of a cell's text.
constexpr int kListTextInset = 6;
// The check box of a row: its side, and the room it takes before the text.
constexpr int kListCheckBoxSide = 13;
constexpr int kListCheckBoxRoom = 18;

// A context over one cell's own image, so that nothing drawn for a cell
// reaches its neighbours.
class ListCellDC : public CDC {
public:
    explicit ListCellDC(QImage* image) { setTarget(image); }
};

} // namespace

// The header object exists from construction on, but its window is made in OnCreate. m_pHeader is
// the header in use and starts out as the one owned here.
CListCtrl::CListCtrl()
    : m_defaultHeader(std::make_unique<CHeaderCtrl>()), m_pHeader(m_defaultHeader.get()),
      m_crBackground(GetSysColor(COLOR_WINDOW)), m_crText(GetSysColor(COLOR_WINDOWTEXT))
{
}

CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::OnCreate()
{
    const DWORD buttons = (GetStyle() & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS;
    // The header is created without a size; layOutHeader gives it its place right after.
    m_pHeader->Create(WS_CHILD | WS_VISIBLE | buttons, CRect(0, 0, 0, 0), this, 0);
    layOutHeader();
    return CWnd::OnCreate();
}

void CListCtrl::OnSize(UINT type, int cx, int cy)
{
    layOutHeader();
    CWnd::OnSize(type, cx, cy);
}

void CListCtrl::layOutHeader()
{
    // A size message can arrive before OnCreate has made the header's window, and then there is
    // nothing to place.
    if (!m_pHeader->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    WINDOWPOS place;
    HDLAYOUT layout{&client, &place};
    // HDM_LAYOUT answers through both pointers: place receives the header's position, and client
    // is cut down to what remains below it. That is why client.top is read as the first row's top
    // afterwards.
    m_pHeader->SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    // Scrolling sideways moves the header left and widens it by the same amount, so its right edge
    // stays at the client's edge: a scroll of 40 gives x -40 and 40 more pixels of width.
    m_pHeader->MoveWindow(place.x - m_scrollX, place.y, place.cx + m_scrollX, std::max(place.cy, 0));
    m_rowsTop = client.top;
}

int CListCtrl::MeasureRow() const
{
    // Measuring needs a device context, and that takes a non-const window; the cast changes
    // nothing in the list.
    CClientDC dc(const_cast<CListCtrl*>(this));
    dc.SelectObject(GetFont());
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    // The extra pixel goes on top of the font's own line: a text height of 16 without external
    // leading gives rows of 17.
    return metrics.tmHeight + metrics.tmExternalLeading + 1;
}

int CListCtrl::RowHeight() const
{
    // Paging, scrolling and hit testing divide by this height, so it must not fall to 0 whatever
    // MeasureRow returns.
    return std::max(MeasureRow(), 1);
}

int CListCtrl::InsertColumn(int col, const LVCOLUMNW* column)
{
    if (!column || col < 0)
        return -1;
    HDITEMW heading;
    heading.mask = HDI_FORMAT | HDI_WIDTH;
    // As in a report list, the column inserted first is always left-aligned.
    const bool first = col == 0 || m_pHeader->GetItemCount() == 0;
    heading.fmt = ((column->mask & LVCF_FMT) && !first ? column->fmt & HDF_JUSTIFYMASK : HDF_LEFT) | HDF_STRING;
    heading.cxy = (column->mask & LVCF_WIDTH) ? column->cx : 0;
    // pszText wants a writable buffer, so the heading points into this copy, which has to live
    // until InsertItem has returned.
    std::wstring text = (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : L"";
    heading.mask |= HDI_TEXT;
    heading.pszText = text.data();
    if (column->mask & LVCF_IMAGE) {
        heading.mask |= HDI_IMAGE;
        heading.iImage = column->iImage;
    }
    const int index = m_pHeader->InsertItem(col, &heading);
    if (index < 0)
        return -1;
    // Row texts are stored by column index, so a column put in the middle pushes the later texts
    // along. A column put at 0 moves nothing: the items' own texts stay in the first column. Rows
    // with fewer texts need no change, since a missing text reads as empty.
    for (Row& row : m_rows)
        if (static_cast<size_t>(index) <= row.texts.size() && index > 0)
            row.texts.insert(row.texts.begin() + index, std::wstring());
    Invalidate();
    return index;
}

BOOL CListCtrl::DeleteColumn(int col)
{
    // The header judges the index first. Past this point col is known to exist, which the unsigned
    // casts below rely on.
    if (!m_pHeader->DeleteItem(col))
        return false;
    for (Row& row : m_rows)
        if (static_cast<size_t>(col) < row.texts.size())
            row.texts.erase(row.texts.begin() + col);
    Invalidate();
    return true;
}

int CListCtrl::GetColumnWidth(int col) const
{
    HDITEMW heading;
    heading.mask = HDI_WIDTH;
    // A missing column counts as 0 wide, so sums over the columns need no check of their own.
    return m_pHeader->GetItem(col, &heading) ? heading.cxy : 0;
}

BOOL CListCtrl::SetColumnWidth(int col, int width)
{
    HDITEMW heading;
    heading.mask = HDI_WIDTH;
    heading.cxy = width;
    if (!m_pHeader->SetItem(col, &heading))
        return false;
    Invalidate();
    return true;
}

int CListCtrl::GetColumnFormat(int col) const
{
    HDITEMW heading;
    heading.mask = HDI_FORMAT;
    return m_pHeader->GetItem(col, &heading) ? heading.fmt & HDF_JUSTIFYMASK : LVCFMT_LEFT;
}

int CListCtrl::InsertItem(int item, const wchar_t* text)
{
    LVITEMW lv;
    lv.mask = LVIF_TEXT;
    lv.iItem = item;
    // The structure's pointer is not const, but InsertItem just reads through it.
    lv.pszText = const_cast<wchar_t*>(text);
    return InsertItem(&lv);
}

int CListCtrl::GetItemCount() const
{
    return ownerData() ? m_virtualCount : static_cast<int>(m_rows.size());
}

BOOL CListCtrl::SetItemCount(int count)
{
    m_virtualCount = std::max(count, 0);
    if (m_anchor >= m_virtualCount)
        m_anchor = -1;
    // The map is ordered by row, so everything from the new count on goes in one cut: a count of
    // 10 drops the states of rows 10 and up. Otherwise rows that no longer exist would still count
    // as selected.
    m_virtualStates.erase(m_virtualStates.lower_bound(m_virtualCount), m_virtualStates.end());
    m_top = std::clamp(m_top, 0, std::max(m_virtualCount - 1, 0));
    Invalidate();
    return true;
}

int CListCtrl::InsertItem(const LVITEMW* item)
{
    // An owner-data list has no rows to insert into; it grows through SetItemCount.
    if (!item || item->iItem < 0 || item->iSubItem != 0 || ownerData())
        return -1;
    // An index past the end appends: 99 in a list of 3 rows becomes 3, and that is what the caller
    // gets back.
    const int index = std::min(item->iItem, GetItemCount());
    Row row;
    // At least one text is made even before there are columns, because texts[0] is written next.
    row.texts.resize(static_cast<size_t>(std::max(m_pHeader->GetItemCount(), 1)));
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row.texts[0] = item->pszText;
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    if (item->mask & LVIF_STATE)
        row.state = item->state & item->stateMask;
    // State image 1 is the empty box and 2 the ticked one, as GetCheck reads them. A row that
    // arrives without either gets the empty box.
    if (hasCheckBoxes() && !(row.state & LVIS_STATEIMAGEMASK))
        row.state |= INDEXTOSTATEIMAGEMASK(1);
    m_rows.insert(m_rows.begin() + index, row);
    // The anchor follows its row when a row is inserted at or above it; -1 for no anchor is left
    // alone.
    if (m_anchor >= index)
        ++m_anchor;
    Invalidate();
    return index;
}

BOOL CListCtrl::DeleteItem(int item)
{
    if (!validItem(item) || ownerData())
        return false;
    m_rows.erase(m_rows.begin() + item);
    // With its anchor row gone, the next Shift click ranges from the clicked row itself.
    if (m_anchor == item)
        m_anchor = -1;
    else if (m_anchor > item)
        --m_anchor;
    // Removing the last rows can leave the top beyond the end; the inner max keeps the range valid
    // when the list is empty.
    m_top = std::clamp(m_top, 0, std::max(GetItemCount() - 1, 0));
    Invalidate();
    return true;
}

BOOL CListCtrl::DeleteAllItems()
{
    m_rows.clear();
    m_virtualCount = 0;
    m_virtualStates.clear();
    m_anchor = -1;
    m_top = 0;
    Invalidate();
    return true;
}

BOOL CListCtrl::SetItem(const LVITEMW* item)
{
    if (!item || !validItem(item->iItem) || item->iSubItem < 0 || item->iSubItem >= std::max(m_pHeader->GetItemCount(), 1))
        return false;
    // The owner holds everything but the states, so a request without LVIF_STATE fails here, and
    // one with it takes the SetItemState route.
    if (ownerData())
        return (item->mask & LVIF_STATE) && SetItemState(item->iItem, item->state, item->stateMask);
    Row& row = m_rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT) {
        // A row may hold fewer texts than there are columns, so it grows when a later column is
        // first written.
        if (row.texts.size() <= static_cast<size_t>(item->iSubItem))
            row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
        row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : L"";
    }
    // Image, param and state belong to the whole row, so they are taken from a request for column
    // 0 and ignored for the others.
    if (item->iSubItem == 0) {
        if (item->mask & LVIF_IMAGE)
            row.image = item->iImage;
        if (item->mask & LVIF_PARAM)
            row.param = item->lParam;
        if (item->mask & LVIF_STATE)
            row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
    }
    Invalidate();
    return true;
}

BOOL CListCtrl::GetItem(LVITEMW* item) const
{
    if (!item || !validItem(item->iItem))
        return false;
    if (ownerData()) {
        if (item->mask & LVIF_STATE)
            item->state = GetItemState(item->iItem, item->stateMask);
        return true;
    }
    const Row& row = m_rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return true;
}

BOOL CListCtrl::SetItemText(int item, int sub, const wchar_t* text)
{
    LVITEMW lv;
    lv.mask = LVIF_TEXT;
    lv.iItem = item;
    lv.iSubItem = sub;
    lv.pszText = const_cast<wchar_t*>(text);
    return SetItem(&lv);
}

std::wstring CListCtrl::GetItemText(int item, int sub) const
{
    if (!validItem(item) || sub < 0)
        return {};
    if (ownerData())
        return askCellText(item, sub);
    const Row& row = m_rows[static_cast<size_t>(item)];
    // A text that was not set reads as empty, which lets rows stay shorter than the number of
    // columns.
    return static_cast<size_t>(sub) < row.texts.size() ? row.texts[static_cast<size_t>(sub)] : std::wstring();
}

LPARAM CListCtrl::GetItemParam(int item) const
{
    return validItem(item) && !ownerData() ? m_rows[static_cast<size_t>(item)].param : 0;
}

BOOL CListCtrl::SetItemParam(int item, LPARAM param)
{
    if (!validItem(item) || ownerData())
        return false;
    m_rows[static_cast<size_t>(item)].param = param;
    return true;
}

int CListCtrl::GetItemImage(int item) const
{
    return validItem(item) && !ownerData() ? m_rows[static_cast<size_t>(item)].image : -1;
}

// Gives both kinds of list one shape, row number and pointer to its state, in rising row order.
// For an owner-data list just the rows with a stored state appear. The pointers lead into m_rows
// or the map and go stale once rows are inserted or removed.
std::vector<std::pair<int, UINT*>> CListCtrl::rowStates()
{
    std::vector<std::pair<int, UINT*>> states;
    if (ownerData()) {
        for (auto& [item, state] : m_virtualStates)
            states.emplace_back(item, &state);
        return states;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        states.emplace_back(static_cast<int>(i), &m_rows[i].state);
    return states;
}

std::wstring CListCtrl::askCellText(int item, int sub) const
{
    // The handler has to write into this buffer, since the result is read from here. It starts as
    // all nulls, so a request nobody answers gives an empty text.
    std::wstring text(static_cast<size_t>(kListCellTextMax), L'\0');
    NMLVDISPINFOW request;
    request.item.mask = LVIF_TEXT;
    request.item.iItem = item;
    request.item.iSubItem = sub;
    request.item.pszText = text.data();
    request.item.cchTextMax = kListCellTextMax;
    const_cast<CListCtrl*>(this)->reflect(request.hdr, LVN_GETDISPINFOW, true);
    // Cuts the buffer at the first null. A handler that fills it to the last character is still
    // fine, because c_str() adds a terminator of its own.
    text.resize(std::wcslen(text.c_str()));
    return text;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    if (item != -1 && !validItem(item))
        return false;
    const UINT set = state & mask;
    if (item == -1) {
        // Every row: a single-selection list selects no more than one, and
        // only one row has the focus.
        const UINT refused = LVIS_FOCUSED | (singleSelection() ? LVIS_SELECTED : 0);
        // Refused bits can be cleared for every row but not set. In a single-selection list,
        // selecting all leaves keep at 0 and changes nothing, while deselecting all has set at 0,
        // keeps the full mask and clears every row.
        const UINT keep = mask & ~(set & refused);
        // Only a state given to the rows needs one for each of them.
        const int last = (state & keep) ? GetItemCount() - 1 : -1;
        return updateStates(0, last, -1, [&](int, UINT old) { return (old & ~keep) | (state & keep); });
    }
    // The focus has one row, and so has the selection of a single-selection
    // list: the row that takes it takes it from the others.
    const UINT taken = (set & LVIS_FOCUSED) | (singleSelection() ? set & LVIS_SELECTED : 0);
    // The row itself gets the masked bits replaced; the other rows lose just what it took.
    // Focusing row 5 removes the focus from row 2 but leaves row 2's selection in a list that
    // allows several.
    return updateStates(item, item, item, [&](int row, UINT old) {
        return row == item ? (old & ~mask) | set : old & ~taken;
    });
}

// Runs next over every row with a stored state, not just first to last, so next has to return old
// for rows it means to leave alone. The range matters for an owner-data list, where rows without
// an entry would otherwise be passed over. acted is the row reported last, or -1 for none.
BOOL CListCtrl::updateStates(int first, int last, int acted, const std::function<UINT(int, UINT)>& next)
{
    // Entries have to exist before rowStates collects its pointers. A row that already has a state
    // keeps it, since try_emplace does not overwrite.
    if (ownerData())
        for (int row = std::max(first, 0); row <= last && row < GetItemCount(); ++row)
            m_virtualStates.try_emplace(row, 0);
    std::vector<std::pair<int, UINT*>> states = rowStates();
    std::vector<UINT> before;
    // The old values are copied before anything is written, so that real changes can be told from
    // rows next left as they were.
    for (const auto& entry : states)
        before.push_back(*entry.second);
    for (const auto& entry : states)
        *entry.second = next(entry.first, *entry.second);
    Invalidate();
    // The rows that lost a state are told first, the row acted on last.
    std::vector<NMLISTVIEW> changes;
    // Notices hold copied values, because the state pointers go stale once empty entries are
    // erased or a handler changes the rows.
    std::vector<NMLISTVIEW> changedRow;
    for (size_t i = 0; i < states.size(); ++i)
        if (*states[i].second != before[i]) {
            NMLISTVIEW change;
            change.iItem = states[i].first;
            change.iSubItem = 0;
            change.uNewState = *states[i].second;
            change.uOldState = before[i];
            change.uChanged = LVIF_STATE;
            change.lParam = GetItemParam(states[i].first);
            (states[i].first == acted ? changedRow : changes).push_back(change);
        }
    // Moving the selection from row 2 to row 5 tells of row 2 first and of row 5 last. Both states
    // are already written by then, so a handler that asks for the selection sees the final one.
    changes.insert(changes.end(), changedRow.begin(), changedRow.end());
    // A state of 0 means the same as no entry, so dropping those keeps the map down to rows that
    // have a state. This must wait until the notices are built from the pointers.
    if (ownerData())
        std::erase_if(m_virtualStates, [](const auto& entry) { return entry.second == 0; });
    // A handler may change the rows: each change is told as it was made.
    for (NMLISTVIEW& change : changes)
        if (GetSafeHwnd())
            reflect(change.hdr, LVN_ITEMCHANGED, true);
    return true;
}

BOOL CListCtrl::GetCheck(int item) const
{
    // Compares the whole state-image field, so a row without a box, or an index outside the list,
    // counts as unchecked.
    return GetItemState(item, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

BOOL CListCtrl::SetCheck(int item, BOOL check)
{
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

CRect CListCtrl::checkBoxRect(int item) const
{
    CRect row;
    if (!GetItemRect(item, &row, LVIR_BOUNDS))
        return CRect();
    // Centres the box in its room: (18 - 13) / 2 puts it 2 pixels from the column's left edge.
    // DrawCell computes the same place for painting, so the two have to change together or clicks
    // would miss the drawn box.
    const int left = columnLeft(0) + (kListCheckBoxRoom - kListCheckBoxSide) / 2;
    const int top = row.top + (row.Height() - kListCheckBoxSide) / 2;
    return CRect(left, top, left + kListCheckBoxSide, top + kListCheckBoxSide);
}

int CListCtrl::FindItem(const LVFINDINFOW* find, int start) const
{
    if (!find || !(find->flags & LVFI_PARAM) || ownerData())
        return -1;
    // Looks from the row after start to the end without wrapping, so a start of -1 covers the
    // whole list.
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].param == find->lParam)
            return i;
    return -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortData)
{
    if (!compare || ownerData())
        return false;
    // Sorts row numbers and not the rows: an order of 2, 0, 1 puts the old row 2 first. The params
    // are copied out beforehand because the comparison gets nothing else, and rows that compare
    // equal keep their order.
    std::vector<size_t> order(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::vector<LPARAM> params;
    for (const Row& row : m_rows)
        params.push_back(row.param);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return compare(params[a], params[b], sortData) < 0; });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    // Whole rows are moved, so texts, image, param and state stay together.
    for (size_t index : order)
        sorted.push_back(std::move(m_rows[index]));
    m_rows = std::move(sorted);
    Invalidate();
    return true;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    if (!validItem(item))
        return 0;
    if (ownerData()) {
        const auto it = m_virtualStates.find(item);
        return it == m_virtualStates.end() ? 0 : it->second & mask;
    }
    return m_rows[static_cast<size_t>(item)].state & mask;
}

int CListCtrl::GetNextItem(int start, UINT flags) const
{
    if (ownerData()) {
        // Without LVNI_SELECTED any row will do, so the answer is simply the next number, or -1
        // past the end.
        if (!(flags & LVNI_SELECTED))
            return start + 1 < GetItemCount() ? std::max(start + 1, 0) : -1;
        // Walks the stored states instead of all the rows, which matters when the count is huge.
        // upper_bound begins strictly after start, as the loop for ordinary rows does.
        const auto it = m_virtualStates.upper_bound(start);
        for (auto next = it; next != m_virtualStates.end(); ++next)
            if (next->second & LVIS_SELECTED)
                return next->first;
        return -1;
    }
    for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || (m_rows[static_cast<size_t>(i)].state & LVIS_SELECTED))
            return i;
    return -1;
}

int CListCtrl::GetCountPerPage() const
{
    CRect client;
    GetClientRect(&client);
    // Counts whole rows below the header: a client 200 high with rows from 20 and 17 high gives
    // 10. The max covers a window lower than its header.
    return std::max((client.Height() - RowsTop()) / RowHeight(), 0);
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk)
{
    if (!validItem(item))
        return false;
    const int page = std::max(GetCountPerPage(), 1);
    CRect client;
    GetClientRect(&client);
    // With partialOk, the row just under the last whole one counts as visible if some of it shows
    // above the client's bottom edge.
    const bool partlyShown = partialOk && item == m_top + page &&
                             RowsTop() + page * RowHeight() < client.bottom;
    // Scrolls no further than needed: with top 0 and a page of 10, item 12 sets the top to 3 and
    // becomes the last whole row.
    if (item < m_top)
        m_top = item;
    else if (item >= m_top + page && !partlyShown)
        m_top = item - page + 1;
    Invalidate();
    return true;
}

BOOL CListCtrl::Scroll(CSize size)
{
    // The distance is in pixels but rows scroll whole, and division cuts towards zero: with rows
    // of 17, 40 moves two rows and 16 moves none.
    const int rows = size.cy / RowHeight();
    m_top = std::clamp(m_top + rows, 0, std::max(GetItemCount() - 1, 0));
    int total = 0;
    for (int c = 0; c < m_pHeader->GetItemCount(); ++c)
        total += GetColumnWidth(c);
    m_scrollX = std::clamp(m_scrollX + size.cx, 0, std::max(total, 0));
    // The header has to follow m_scrollX, or the headings would stand apart from their cells.
    layOutHeader();
    Invalidate();
    return true;
}

int CListCtrl::columnLeft(int col) const
{
    // The header's place of the column: a column moved in the header moves
    // its cells with it.
    CRect heading;
    m_pHeader->GetItemRect(col, &heading);
    // The header answers in its own coordinates, and its window has been moved left by the scroll,
    // so the scroll is taken off to get the list's.
    return heading.left - m_scrollX;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT code) const
{
    (void)code;
    if (!rect || !validItem(item))
        return false;
    int width = 0;
    for (int c = 0; c < m_pHeader->GetItemCount(); ++c)
        width += GetColumnWidth(c);
    // Rows above the top get smaller or negative values without clipping. With rows from 20, 17
    // high and top 5, item 7 starts at 20 + 2 * 17 = 54.
    const int top = RowsTop() + (item - m_top) * RowHeight();
    *rect = CRect(-m_scrollX, top, width - m_scrollX, top + RowHeight());
    return true;
}

BOOL CListCtrl::GetSubItemRect(int item, int sub, int code, CRect& rect) const
{
    if (sub < 0 || sub >= m_pHeader->GetItemCount() || !GetItemRect(item, &rect, code))
        return false;
    // Takes the row's top and bottom as they are and replaces the sides with those of the column.
    rect.left = columnLeft(sub);
    rect.right = rect.left + GetColumnWidth(sub);
    return true;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const
{
    if (!info)
        return -1;
    // The answer is reset first, so a miss leaves -1 in both indices; the mouse handlers copy
    // these into their notices without asking whether the test succeeded.
    info->iItem = -1;
    info->iSubItem = -1;
    info->flags = 0;
    const int y = info->pt.y - RowsTop();
    // Must come before the division, which cuts towards zero: y -5 with rows of 17 would give 0
    // and turn a point over the header into the top row.
    if (y < 0)
        return -1;
    const int item = m_top + y / RowHeight();
    if (!validItem(item))
        return -1;
    // Columns may have been rearranged in the header, so each is tested by its place. A point to
    // the right of them all is a miss, even at the height of a row.
    for (int c = 0; c < m_pHeader->GetItemCount(); ++c) {
        const int left = columnLeft(c);
        if (info->pt.x >= left && info->pt.x < left + GetColumnWidth(c)) {
            info->iItem = item;
            info->iSubItem = c;
            info->flags = hasCheckBoxes() && c == 0 && checkBoxRect(item).PtInRect(info->pt) ? LVHT_ONITEMSTATEICON
                                                                                            : LVHT_ONITEM;
            return item;
        }
    }
    return -1;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD old = m_exListStyle;
    m_exListStyle = style;
    // Rows added before the boxes were turned on have no state image yet, so they get the empty
    // box; rows that have one keep it.
    if (hasCheckBoxes())
        for (Row& row : m_rows)
            if (!(row.state & LVIS_STATEIMAGEMASK))
                row.state |= INDEXTOSTATEIMAGEMASK(1);
    Invalidate();
    return old;
}

COLORREF CListCtrl::SetBkColor(COLORREF color)
{
    const COLORREF old = m_crBackground;
    m_crBackground = color;
    Invalidate();
    return old;
}

COLORREF CListCtrl::SetTextBkColor(COLORREF color)
{
    const COLORREF old = m_crTextBackground;
    m_crTextBackground = color;
    Invalidate();
    return old;
}

COLORREF CListCtrl::SetTextColor(COLORREF color)
{
    const COLORREF old = m_crText;
    m_crText = color;
    Invalidate();
    return old;
}

void CListCtrl::DrawCell(CDC& dc, int item, int sub, const CRect& rect)
{
    const bool selected = GetItemState(item, LVIS_SELECTED) != 0;
    // 0xFFFFFFFF as text background means none of its own, and the list's background shows
    // instead.
    const COLORREF row = m_crTextBackground == 0xFFFFFFFF ? m_crBackground : m_crTextBackground;
    dc.FillSolidRect(rect, selected ? GetSysColor(COLOR_HIGHLIGHT) : row);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : m_crText);
    const int format = GetColumnFormat(sub);
    const UINT align = format == LVCFMT_CENTER ? DT_CENTER : format == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
    CRect text = rect;
    // The rectangle passed in is relative to the context, which in OnPaint is the cell's own
    // image, so the box is placed from rect.left and not from columnLeft.
    if (hasCheckBoxes() && sub == 0) {
        const int top = rect.top + (rect.Height() - kListCheckBoxSide) / 2;
        const CRect box(rect.left + (kListCheckBoxRoom - kListCheckBoxSide) / 2, top,
                        rect.left + (kListCheckBoxRoom + kListCheckBoxSide) / 2, top + kListCheckBoxSide);
        drawCheckBox(dc, box, GetCheck(item) != 0);
        text.left += kListCheckBoxRoom;
    }
    // The inset comes after the room for the box, so in a list with check boxes the first column's
    // text starts 18 + 6 pixels in.
    text.DeflateRect(kListTextInset, 0);
    dc.DrawText(GetItemText(item, sub), text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void CListCtrl::drawCheckBox(CDC& dc, const CRect& box, bool checked)
{
    dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    dc.Draw3dRect(box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    if (!checked)
        return;
    // The tick: three pixels thick, from the left middle down and up to the right.
    const COLORREF tick = GetSysColor(COLOR_WINDOWTEXT);
    // Each pass draws the tick one pixel lower. The short stroke runs from (3, 5) to (5, 7) in the
    // box, the long one from (5, 7) up to (9, 3), so they meet at (5, 7).
    for (int d = 0; d < 3; ++d) {
        for (int i = 0; i < 3; ++i)
            dc.SetPixel(box.left + 3 + i, box.top + 5 + i + d, tick);
        for (int i = 0; i < 5; ++i)
            dc.SetPixel(box.left + 5 + i, box.top + 7 - i + d, tick);
    }
}

void CListCtrl::AfterPaint(CDC& dc)
{
    (void)dc;
}

void CListCtrl::OnPaint()
{
    CPaintDC dc(this);
    dc.SelectObject(GetFont());
    CRect client;
    GetClientRect(&client);
    // The background goes through a message, so an override can paint its own. wParam carries a
    // CDC pointer that WindowProc casts straight back, so nothing else may be sent in its place.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc));
    const int rowHeight = RowHeight();
    for (int item = m_top; item < GetItemCount(); ++item) {
        CRect row;
        GetItemRect(item, &row, LVIR_BOUNDS);
        // Rows go downwards, so the first one at or below the client's bottom ends the painting.
        if (row.top >= client.bottom)
            break;
        for (int sub = 0; sub < m_pHeader->GetItemCount(); ++sub) {
            CRect cell;
            GetSubItemRect(item, sub, LVIR_BOUNDS, cell);
            // Skips columns with no width, for which no image could be made, and cells scrolled
            // out on either side.
            if (cell.Width() <= 0 || cell.right <= 0 || cell.left >= client.right || rowHeight <= 0)
                continue;
            // The image is declared before the context that draws into it, so it is destroyed
            // after it.
            QImage picture(cell.Width(), cell.Height(), QImage::Format_RGB32);
            ListCellDC cellDc(&picture);
            cellDc.SelectObject(GetFont());
            DrawCell(cellDc, item, sub, CRect(0, 0, cell.Width(), cell.Height()));
            dc.BitBlt(cell.left, cell.top, cell.Width(), cell.Height(), &cellDc, 0, 0, SRCCOPY);
        }
    }
    // Runs once all the cells are copied, so whatever it draws lies on top of them.
    AfterPaint(dc);
}

void CListCtrl::SelectOnly(int item)
{
    if (!validItem(item))
        return;
    m_anchor = item;
    constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // The other rows lose selection and focus but keep the rest of their state, such as the check
    // box.
    updateStates(item, item, item, [&](int row, UINT old) { return row == item ? old | both : old & ~both; });
}

void CListCtrl::clickRow(int item, UINT flags)
{
    constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // A single-selection list ignores Ctrl and Shift. Below, Ctrl is tested first, so both keys
    // together act as Ctrl.
    if (singleSelection() || !(flags & (MK_CONTROL | MK_SHIFT))) {
        SelectOnly(item);
    } else if (flags & MK_CONTROL) {
        // Ctrl flips the row's selection and moves the focus and the anchor
        // to it; the other rows keep theirs.
        m_anchor = item;
        // The XOR leaves just the selected bit, flipped from what the row has now.
        const UINT selected = GetItemState(item, LVIS_SELECTED) ^ LVIS_SELECTED;
        updateStates(item, item, item, [&](int row, UINT old) {
            return row == item ? (old & ~both) | selected | LVIS_FOCUSED : old & ~LVIS_FOCUSED;
        });
    } else {
        // Shift selects the rows from the anchor to the row, and only them.
        const int anchor = validItem(m_anchor) ? m_anchor : item;
        const int low = std::min(anchor, item);
        const int high = std::max(anchor, item);
        updateStates(low, high, item, [&](int row, UINT old) {
            const UINT selected = row >= low && row <= high ? LVIS_SELECTED : 0;
            return (old & ~both) | selected | (row == item ? LVIS_FOCUSED : 0);
        });
    }
}

void CListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    LVHITTESTINFO hit;
    hit.pt = point;
    if (SubItemHitTest(&hit) >= 0) {
        // A press on the box changes the check and leaves selection, focus and anchor alone.
        if (hit.flags == LVHT_ONITEMSTATEICON)
            SetCheck(hit.iItem, !GetCheck(hit.iItem));
        else
            clickRow(hit.iItem, flags);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    LVHITTESTINFO hit;
    hit.pt = point;
    SubItemHitTest(&hit);
    NMLISTVIEW notice;
    notice.iItem = hit.iItem;
    notice.iSubItem = hit.iSubItem;
    notice.ptAction = point;
    // A click on empty space is still told to the control itself, with iItem -1, but does not go
    // on to the parent.
    reflect(notice.hdr, NM_CLICK, hit.iItem >= 0);
    CWnd::OnLButtonUp(flags, point);
}

void CListCtrl::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    // With nothing selected this is -1, so Down reaches row 0, and Up gives -2, which the clamp
    // below also turns into row 0.
    const int current = GetNextItem(-1, LVNI_SELECTED);
    // Paging moves one row less than a page so that a row of the old view stays in sight, and by
    // at least one.
    const int page = std::max(GetCountPerPage() - 1, 1);
    int next = current;
    if (key == VK_UP)
        next = current - 1;
    else if (key == VK_DOWN)
        next = current + 1;
    else if (key == VK_PRIOR)
        next = current - page;
    else if (key == VK_NEXT)
        next = current + page;
    else
        return CWnd::OnKeyDown(key, repeatCount, flags);
    // Has to come before the clamp, whose upper bound would be -1 for an empty list.
    if (GetItemCount() == 0)
        return;
    next = std::clamp(next, 0, GetItemCount() - 1);
    SelectOnly(next);
    EnsureVisible(next, false);
}

void CListCtrl::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // Type-ahead works in owner-data lists, where the owner does the searching; control characters
    // such as Enter pass on.
    if (!ownerData() || character < 0x20 || GetItemCount() == 0)
        return CWnd::OnChar(character, repeatCount, flags);
    // Characters typed within a second of each other search as one text.
    constexpr unsigned long long kTypeAheadPause = 1000;
    const auto now = static_cast<unsigned long long>(QDateTime::currentMSecsSinceEpoch());
    if (now - m_typedAt > kTypeAheadPause)
        m_typed.clear();
    m_typedAt = now;
    m_typed += static_cast<wchar_t>(character);
    const int focused = std::max(GetNextItem(-1, LVNI_SELECTED), 0);
    NMLVFINDITEMW find;
    find.hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), LVN_ODFINDITEMW};
    // The first character looks beyond the selected row, so typing it again after a pause steps on
    // to the next match. Longer texts start at the row itself, which may still match: with row 4
    // selected, "a" searches from 5, and if that finds 7, "ab" searches from 7. With the last row
    // selected the start equals the row count.
    find.iStart = m_typed.size() == 1 ? focused + 1 : focused;
    find.lvfi.flags = LVFI_STRING | LVFI_PARTIAL;
    find.lvfi.psz = m_typed.c_str();
    // The row found is the handler's return value, and anything outside the list, such as -1,
    // leaves the selection as it is.
    const int found = static_cast<int>(SendMessage(OCM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&find)));
    if (!validItem(found))
        return;
    SelectOnly(found);
    EnsureVisible(found, false);
}

LRESULT CListCtrl::NotifyParent(NMHDR& hdr, UINT code)
{
    hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), code};
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    // Receivers cast this pointer back to the full notice, so hdr has to be the leading member of
    // a larger structure that lives until the call returns.
    return parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&hdr));
}

void CListCtrl::reflect(NMHDR& hdr, UINT code, bool toParent)
{
    hdr = NMHDR{GetSafeHwnd(), GetDlgCtrlID(), code};
    // A nonzero answer from the control itself ends the matter, and the parent is not told.
    if (!SendMessage(OCM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&hdr)) && toParent)
        NotifyParent(hdr, code);
}

LRESULT CListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The right button is reported on release, over a row or not, and goes no further than this.
    if (message == WM_RBUTTONUP) {
        LVHITTESTINFO hit;
        hit.pt = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        SubItemHitTest(&hit);
        NMLISTVIEW notice;
        notice.iItem = hit.iItem;
        notice.iSubItem = hit.iSubItem;
        notice.ptAction = hit.pt;
        reflect(notice.hdr, NM_RCLICK, true);
        return 0;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The header is a child, so its clicks arrive here as WM_NOTIFY. They are passed on as the
        // list's own column click, with the column in iSubItem; other header notices go to the
        // base class.
        if (hdr->hwndFrom == m_pHeader->GetSafeHwnd() && hdr->code == HDN_ITEMCLICKW) {
            NMLISTVIEW notice;
            notice.iSubItem = reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
            reflect(notice.hdr, LVN_COLUMNCLICK, true);
            return 0;
        }
    }
    if (message == WM_LBUTTONDBLCLK) {
        // The second press selects as the first did, then the parent hears
        // of the double click, over a row or over empty space.
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A press on a check box flips it here too, so a double click on the box flips it twice
        // and leaves it as it was.
        OnLButtonDown(static_cast<UINT>(wParam), point);
        LVHITTESTINFO hit;
        hit.pt = point;
        SubItemHitTest(&hit);
        NMLISTVIEW notice;
        notice.iItem = hit.iItem;
        notice.iSubItem = hit.iSubItem;
        notice.ptAction = point;
        reflect(notice.hdr, NM_DBLCLK, true);
        return 0;
    }
    // The cast through a signed type keeps a negative count negative, and SetItemCount then turns
    // it into 0.
    if (message == LVM_SETITEMCOUNT)
        return SetItemCount(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    if (message == LVM_GETITEMCOUNT)
        return GetItemCount();
    if (message == WM_ERASEBKGND && wParam) {
        CRect client;
        GetClientRect(&client);
        reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, m_crBackground);
        // Nonzero says that the background has been painted.
        return 1;
    }
    if (message == LVM_SCROLL) {
        // Both distances are signed pixels; negative ones scroll back towards the start.
        Scroll(CSize(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam)));
        return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
