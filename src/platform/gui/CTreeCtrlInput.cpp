/*
 * Finds the tree item and item part under a point and carries out what presses, moves, releases
 * and keys do to the tree. HitTest classifies the point and the mouse handlers act on its answer.
 * OnLButtonDown records the pressed item, part and point, which OnMouseMove and OnLButtonUp read
 * later. The m_pressPending flag lets one press end in a drag or in a click, not in both.
 */
#include "platform/gui/CTreeCtrl.h"

#include "platform/gui/InputMessages.h"
#include "platform/gui/TreeViewWidget.h"

#include <QScrollBar>
#include <QStyle>

#include <cstdlib>

// The tree's hit tests and its default handling of the pointer and keys.

namespace {

// Pixels the pointer moves with the button held before a drag begins.
constexpr int kTreeDragDistance = 4;

} // namespace

// Outside the viewport the flags combine: a point above and left of it gives TVHT_ABOVE |
// TVHT_TOLEFT and no item. Inside, the first matching part wins, in the order button or indent,
// check box, icon, label, right. A null flags is accepted.
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    UINT where = 0;
    QTreeWidgetItem* hit = nullptr;
    TreeViewWidget* view = tree();
    if (view) {
        const QRect client = view->viewport()->rect();
        if (point.y < 0)
            where |= TVHT_ABOVE;
        else if (point.y >= client.height())
            where |= TVHT_BELOW;
        if (point.x < 0)
            where |= TVHT_TOLEFT;
        else if (point.x >= client.width())
            where |= TVHT_TORIGHT;
        if (!where)
            hit = view->itemAt(QPoint(point.x, point.y));
    }
    if (!where && !hit)
        where = TVHT_NOWHERE;
    if (hit) {
        const QStyleOptionViewItem option = view->optionFor(hit);
        QStyle* style = view->style();
        const QPoint p(point.x, point.y);
        RECT label{};
        GetItemRect(handleOf(hit), &label, true);
        if (p.x() < option.rect.left()) {
            // The button is the one indentation step just left of the item's rectangle. With a
            // left edge of 40 and an indentation of 20, x from 20 to 39 hits the button if the
            // item has children; any smaller x is indent.
            const bool button = p.x() >= option.rect.left() - view->indentation() &&
                                const_cast<CTreeCtrl*>(this)->ItemHasChildren(handleOf(hit));
            where = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        } else if ((option.features & QStyleOptionViewItem::HasCheckIndicator) &&
                   style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).contains(p)) {
            where = TVHT_ONITEMSTATEICON;
        } else if ((option.features & QStyleOptionViewItem::HasDecoration) &&
                   style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, view).contains(p)) {
            where = TVHT_ONITEMICON;
        } else if (CRect(label).PtInRect(point)) {
            where = TVHT_ONITEMLABEL;
        } else {
            where = TVHT_ONITEMRIGHT;
        }
    }
    if (flags)
        *flags = where;
    return handleOf(hit);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const
{
    QTreeWidgetItem* found = itemOf(item);
    TreeViewWidget* view = tree();
    if (!found || !view || !rect)
        return false;
    const QStyleOptionViewItem option = view->optionFor(found);
    if (!option.rect.isValid())
        return false;
    // QRect's bottom() is the last row inside, while a RECT ends one past it, hence the + 1: top
    // 10 and height 20 give bottom() 29 and a RECT bottom of 30.
    if (!textOnly) {
        *rect = CRect(0, option.rect.top(), view->viewport()->width(), option.rect.bottom() + 1);
        return true;
    }
    // The width is measured from the text itself plus a margin on both sides, so HitTest can tell
    // the label from the empty space to its right.
    const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int width = option.fontMetrics.horizontalAdvance(found->text(0)) + 2 * margin;
    *rect = CRect(text.left(), option.rect.top(), text.left() + width, option.rect.bottom() + 1);
    return true;
}

void CTreeCtrl::scrollLine(UINT code)
{
    if (TreeViewWidget* view = tree())
        view->horizontalScrollBar()->triggerAction(code == SB_LINELEFT ? QAbstractSlider::SliderSingleStepSub
                                                                       : QAbstractSlider::SliderSingleStepAdd);
}

LRESULT CTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL) {
        scrollLine(static_cast<UINT>(LOWORD(static_cast<LPARAM>(wParam))));
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// Does nothing for a null handle or an item without a check box.
void CTreeCtrl::toggleCheck(HTREEITEM item)
{
    if (itemOf(item) && (itemOf(item)->flags() & Qt::ItemIsUserCheckable))
        SetCheck(item, !GetCheck(item));
}

void CTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    UINT where = 0;
    HTREEITEM item = HitTest(point, &where);
    m_pressed = item;
    m_pressedOn = where;
    m_pressPoint = point;
    m_pressPending = true;
    // A press on the button ends here: with nothing pending, neither a drag nor NM_CLICK follows
    // it.
    if (item && (where & TVHT_ONITEMBUTTON)) {
        m_pressPending = false;
        Expand(item, TVE_TOGGLE);
        return;
    }
    if (item && (where & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)))
        SelectItem(item);
}

void CTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_pressPending || !(flags & MK_LBUTTON) || !m_pressed ||
        !(m_pressedOn & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
        return;
    // Either axis alone is enough. After a press at (10, 10), a move to (14, 14) does nothing yet
    // and one to (15, 10) begins the drag.
    if (std::abs(point.x - m_pressPoint.x) <= kTreeDragDistance && std::abs(point.y - m_pressPoint.y) <= kTreeDragDistance)
        return;
    // Cleared before the notification, so moves that arrive while its handler runs begin no second
    // drag, and the release sends no click.
    m_pressPending = false;
    NMTREEVIEW note;
    note.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    note.itemNew.hItem = m_pressed;
    note.itemNew.lParam = GetItemData(m_pressed);
    note.itemNew.state = GetItemState(m_pressed, ~0u);
    note.ptDrag = POINT{m_pressPoint.x, m_pressPoint.y};
    Notify(&note.hdr, TVN_BEGINDRAG);
}

void CTreeCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_pressPending)
        return;
    m_pressPending = false;
    NMHDR header;
    Notify(&header, NM_CLICK);
    // The check box changes after the click's notification, which still
    // sees the old state.
    UINT where = 0;
    // Tested again after the notification, whose handler may have changed the tree. Press and
    // release must both lie on the same item's check box.
    HTREEITEM item = HitTest(point, &where);
    if (item && item == m_pressed && (where & TVHT_ONITEMSTATEICON) && (m_pressedOn & TVHT_ONITEMSTATEICON))
        toggleCheck(item);
}

// Left on a collapsed item moves to its parent, and Right on an expanded one to its first child.
// Where there is no such item, next stays null and the caret stays put.
void CTreeCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    HTREEITEM caret = GetSelectedItem();
    HTREEITEM next = nullptr;
    switch (key) {
    case VK_UP: next = caret ? GetPrevVisibleItem(caret) : GetRootItem(); break;
    case VK_DOWN: next = caret ? GetNextVisibleItem(caret) : GetRootItem(); break;
    case VK_HOME: next = GetRootItem(); break;
    case VK_LEFT:
        if (caret && (GetItemState(caret, TVIS_EXPANDED) & TVIS_EXPANDED))
            Expand(caret, TVE_COLLAPSE);
        else if (caret)
            next = GetParentItem(caret);
        break;
    case VK_RIGHT:
        if (caret && ItemHasChildren(caret) && !(GetItemState(caret, TVIS_EXPANDED) & TVIS_EXPANDED))
            Expand(caret, TVE_EXPAND);
        else if (caret)
            next = GetChildItem(caret);
        break;
    case VK_SPACE:
        if (caret)
            toggleCheck(caret);
        break;
    default: break;
    }
    if (next)
        SelectItem(next);
}
