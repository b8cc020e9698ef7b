#include "console/TouchPanelUser.h"

#include "commonui/utilsOrvena.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "sysutil/sysutil.h"

#include <cstdint>

namespace {

// The drop mark reaches this far beyond the cell or the bar.
constexpr int kUserDropMarkMargin = 5;
constexpr double kUserSpanTolerance = 0.001;

GridInfo userCell(int row, int column)
{
    GridInfo cell;
    cell.row = row;
    cell.column = column;
    return cell;
}

CPoint userCentre(const CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

} // namespace

bool CTouchPanelUser::FindCell(int x, int y, int& row, int& column) const
{
    if (!GetSafeHwnd())
        return false;
    CRect screen;
    GetWindowRect(&screen);
    CPoint point(x, y);
    if (!screen.PtInRect(point))
        return false;
    ScreenToClient(&point);
    const Grid& grid = m_props.grid;
    const bool mirrored = grid.FlipButtons() && utilsOrvena::IsLayoutLeft();
    int rows = 0;
    int count = 0;
    grid.GetGrid(rows, count);
    for (int r = rows - 1; r >= 0; --r) {
        for (int k = 0; k < count; ++k) {
            const int c = mirrored ? k : count - 1 - k;
            const CRect place = grid.GetPosition(userCell(r, c));
            if (point.y < place.top)
                break;
            if (point.x < place.left)
                continue;
            const int threshold = m_inPlace ? place.right : (place.left + 2 * place.right) / 3;
            const int found = point.x > threshold ? c + 1 : c;
            if (m_inPlace && found >= count)
                return false;
            row = r;
            column = found;
            return true;
        }
    }
    return false;
}

int CTouchPanelUser::OnDragMove()
{
    if (!m_dragButton)
        return 0;
    const CPoint centre = userCentre(*m_dragButton);
    int row = 0;
    int column = 0;
    if (!FindCell(centre.x, centre.y, row, column)) {
        m_dragButton->ShowHighlight(CRect());
        return 0;
    }
    const Grid& grid = m_props.grid;
    CRect mark;
    int width = 0;
    if (m_inPlace) {
        mark = grid.GetPosition(userCell(row, column));
        width = mark.Width();
    } else if (column == 0) {
        const CRect first = grid.GetPosition(userCell(row, 0));
        mark = CRect(first.left, first.top, first.left, first.bottom);
        width = first.Width();
    } else {
        const CRect before = grid.GetPosition(userCell(row, column - 1));
        width = before.Width();
        int x = before.right;
        if (column != columns()) {
            const CRect at = grid.GetPosition(userCell(row, column));
            x = (before.right + at.left) / 2;
        }
        mark = CRect(x, before.top, x, before.bottom);
    }
    mark.InflateRect(width / 2 + kUserDropMarkMargin, kUserDropMarkMargin);
    CPoint topLeft(mark.left, mark.top);
    CPoint bottomRight(mark.right, mark.bottom);
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    m_dragButton->ShowHighlight(CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));
    return 0;
}

DragButton* CTouchPanelUser::BeginDrag(CTouchButton* source, ButtonItem* item)
{
    m_dragButton.reset();
    // The drag window keeps its own see-through background.
    m_dragButton.reset(new DragButton(this));
    m_dragButton->StartDrag(source, item);
    CTouchOverlay::SetDragee(m_dragButton.get());
    return m_dragButton.get();
}

int CTouchPanelUser::OnDrop(DragButton* dragged)
{
    if (!m_dragButton || dragged != m_dragButton.get() || !GetSafeHwnd())
        return 0;
    const CPoint centre = userCentre(*dragged);
    // Screen coordinates may be negative; they travel sign-extended.
    PostMessage(kDropMessage, static_cast<WPARAM>(static_cast<std::intptr_t>(centre.x)),
                static_cast<LPARAM>(centre.y));
    return 0;
}

LRESULT CTouchPanelUser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDropMessage) {
        drop(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

void CTouchPanelUser::endDrag()
{
    m_dragButton.reset();
    CTouchOverlay::SetDragee(nullptr);
}

void CTouchPanelUser::pickUp(CTouchButton& button)
{
    const GridInfo cell = button.GetInfo().cell;
    std::unique_ptr<ButtonItem> removed;
    if (m_inPlace) {
        removed = FindPageItem(m_currentPage, cell);
    } else {
        ButtonItemList items;
        TakeAllItems(items);
        for (auto it = items.begin(); it != items.end(); ++it)
            if ((*it)->page == m_currentPage && (*it)->cell == cell) {
                removed = std::move(*it);
                items.erase(it);
                break;
            }
        dropTrailingPlaceholders(items);
        int rows = 0;
        int count = 0;
        m_props.grid.GetGrid(rows, count);
        PaginateItems(items, rows, count);
    }
    BeginDrag(&button, removed.get());
    OnPageChange();
}

void CTouchPanelUser::drop(int x, int y)
{
    if (!m_dragButton) {
        endDrag();
        return;
    }
    int row = 0;
    int column = 0;
    if (!FindCell(x, y, row, column)) {
        // Off the page: nothing goes in, so a picked-up button is gone.
        if (clampPage())
            OnPageChange();
        endDrag();
        return;
    }
    const ButtonInfo* dragged = m_dragButton->GetDraggedItem();
    const std::wstring name = dragged ? dragged->name.str() : std::wstring();
    const double span = dragged ? dragged->cell.span : 1.0;
    std::unique_ptr<ButtonItem> item = itemOf(name);
    if (!m_inPlace)
        dropInserted(std::move(item), row, column);
    else if (item)
        dropInPlace(std::move(item), row, column, span);
    OnPageChange();
    endDrag();
}

void CTouchPanelUser::uncheckRadiosInLine(int row, int column)
{
    int rows = 0;
    int count = 0;
    m_props.grid.GetGrid(rows, count);
    std::vector<ButtonItem*> line;
    if (m_info.groupByRow) {
        for (int c = 0; c < count; ++c)
            GetPageItems(m_currentPage, row, c, line);
    } else if (m_info.groupByColumn) {
        for (int r = 0; r < rows; ++r)
            GetPageItems(m_currentPage, r, column, line);
    }
    for (ButtonItem* other : line)
        if (other->type == kRadioButton)
            other->check = false;
}

void CTouchPanelUser::dropInPlace(std::unique_ptr<ButtonItem> item, int row, int column, double draggedSpan)
{
    if (m_knobGroupOverride == -1 && item->type == kRadioButton) {
        uncheckRadiosInLine(row, column);
        item->check = true;
    }
    item->cell.row = row;
    item->cell.column = column;
    item->page = m_currentPage;

    // Dropped on a cell that a button to its left covers: the new button
    // takes that button's place and width.
    for (int n = column; n >= 0; --n) {
        std::vector<ButtonItem*> starting;
        GetPageItems(m_currentPage, row, n, starting);
        if (starting.empty())
            continue;
        const ButtonItem& covering = *starting.front();
        if (sysutil::round(n + covering.cell.span) > column) {
            item->cell.span = covering.cell.span;
            item->cell.column = n;
            InsertItem(std::move(item));
            return;
        }
        break;
    }

    // Otherwise it grows to its dragged width into free cells, right first.
    const int count = columns();
    const auto freeAt = [&](int c) {
        std::vector<ButtonItem*> starting;
        GetPageItems(m_currentPage, row, c, starting);
        return starting.empty();
    };
    const double limit = draggedSpan - kUserSpanTolerance;
    item->cell.span = 1.0;
    int right = column + 1;
    int left = column - 1;
    while (limit > item->cell.span && (right < count || left >= 0)) {
        bool grew = false;
        if (right < count && freeAt(right)) {
            item->cell.span += 1.0;
            ++right;
            grew = true;
        }
        if (limit > item->cell.span && left >= 0 && freeAt(left)) {
            item->cell.span += 1.0;
            item->cell.column -= 1;
            --left;
            grew = true;
        }
        if (!grew)
            break;
    }
    InsertItem(std::move(item));
}

void CTouchPanelUser::dropInserted(std::unique_ptr<ButtonItem> item, int row, int column)
{
    const int count = columns();
    ButtonItemList items;
    TakeAllItems(items);
    if (!item)
        item = placeholder();
    const int dropAt = row * count + column;
    std::ptrdiff_t p = 0;
    const ButtonItem* before = nullptr;
    for (const auto& entry : items) {
        if (entry->page > m_currentPage)
            break;
        if (entry->page == m_currentPage) {
            if (entry->cell.row * count + entry->cell.column >= dropAt)
                break;
            before = entry.get();
        }
        ++p;
    }
    if (before) {
        const int last = before->cell.row * count + before->cell.column;
        const int gap = dropAt - last;
        const int span = sysutil::round(before->cell.span);
        if (gap >= span)
            p += gap - span;
        else
            p -= 1;
    } else {
        // Nothing of this page lies before the drop cell: the new button
        // goes after the earlier pages' buttons, as far into this page as
        // the drop cell lies, with empty cells up to it.
        p += dropAt;
    }
    while (static_cast<std::ptrdiff_t>(items.size()) < p)
        items.push_back(placeholder());
    items.insert(items.begin() + p, std::move(item));
    dropTrailingPlaceholders(items);
    int rows = 0;
    int ignored = 0;
    m_props.grid.GetGrid(rows, ignored);
    PaginateItems(items, rows, count);
}

void CTouchPanelUser::resizeSpan(int knob, int up)
{
    if (!m_inPlace || !IsPanelVisible() || m_knobGroupOverride != -1 || !(m_info.groupByRow || m_info.groupByColumn))
        return;
    const int count = columns();
    ButtonItemList items;
    TakeAllItems(items);
    bool changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ButtonItem& item = *items[i];
        const int line = m_info.groupByRow ? item.cell.row : item.cell.column;
        if (item.type != kRadioButton || !item.check || item.action.name.empty() || line + m_info.groupOffset != knob)
            continue;
        const int span = sysutil::round(item.cell.span);
        const int end = item.cell.column + span;
        if (!up) {
            if (span > 1) {
                item.cell.span -= 1.0;
                changed = true;
            }
            break;
        }
        const ButtonItem* next = i + 1 < items.size() ? items[i + 1].get() : nullptr;
        const ButtonItem* previous = i > 0 ? items[i - 1].get() : nullptr;
        // Neighbours in page and grid order; one on another page or row
        // leaves the room beside the button free.
        const bool rightFree = !next || next->page != item.page || next->cell.row > item.cell.row ||
                               next->cell.column > end;
        const bool leftFree = !previous || previous->page != item.page || previous->cell.row < item.cell.row ||
                              sysutil::round(previous->cell.column + previous->cell.span) < item.cell.column;
        if (end < count && rightFree) {
            item.cell.span += 1.0;
            changed = true;
        } else if (item.cell.column > 0 && leftFree) {
            item.cell.column -= 1;
            item.cell.span += 1.0;
            changed = true;
        }
        break;
    }
    for (auto& item : items)
        InsertItem(std::move(item));
    if (changed)
        OnPageChange();
}
