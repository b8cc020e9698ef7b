/*
 * Adds multiple selection to a tree with a single caret by writing the items' selected bits
 * itself. The mouse and key handlers note the states they need, let the caret move, which alters
 * those bits, and then write the wanted ones. m_hAnchor keeps the fixed end of a range between
 * events, and a null anchor means that the next range starts at the caret. Under check-on-select,
 * checkAndSpread sets an item's check and CheckState carries it to the relatives.
 */
#include "widgets/CMultSelectTreeCtrl.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/InputMessages.h"

bool CMultSelectTreeCtrl::anyChildChecked(HTREEITEM item)
{
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        if (GetCheck(child))
            return true;
    return false;
}

// A check goes down to children and grandchildren. Upwards, a parent is checked as soon as one
// child is, and unchecked only when none is left: of two checked leaves, unchecking one keeps the
// parent checked and unchecking the other clears it. An item with children updates its parent
// only, a leaf also its grandparent.
long CMultSelectTreeCtrl::CheckState(HTREEITEM item, BOOL check)
{
    if (!m_checkOnSelect || !item)
        return 0;
    HTREEITEM parent = GetParentItem(item);
    if (ItemHasChildren(item)) {
        for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child)) {
            SetCheck(child, check);
            for (HTREEITEM grandchild = GetChildItem(child); grandchild; grandchild = GetNextSiblingItem(grandchild))
                SetCheck(grandchild, check);
        }
        if (!parent)
            return 0;
        if (check)
            SetCheck(parent, true);
        else if (!anyChildChecked(parent))
            SetCheck(parent, false);
        return 0;
    }
    if (!parent)
        return 0;
    HTREEITEM grandparent = GetParentItem(parent);
    if (check) {
        SetCheck(parent, true);
        if (grandparent)
            SetCheck(grandparent, true);
        return 0;
    }
    SetCheck(parent, anyChildChecked(parent));
    // Worked out after the parent's check is set, because the parent is one of the children looked
    // at here.
    if (grandparent)
        SetCheck(grandparent, anyChildChecked(grandparent));
    return 0;
}

HTREEITEM CMultSelectTreeCtrl::GetNextItem(HTREEITEM item)
{
    if (!item)
        return nullptr;
    if (ItemHasChildren(item))
        return GetChildItem(item);
    if (HTREEITEM next = GetNextSiblingItem(item))
        return next;
    // Climbs until an ancestor has a next sibling. With roots A and D and B, C under A, the order
    // is A, B, C, D: C has no sibling, so the step goes through A to D.
    for (HTREEITEM up = GetParentItem(item); up; up = GetParentItem(up))
        if (HTREEITEM next = GetNextSiblingItem(up))
            return next;
    return nullptr;
}

void CMultSelectTreeCtrl::setSelected(HTREEITEM item, bool selected)
{
    SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void CMultSelectTreeCtrl::checkAndSpread(HTREEITEM item, bool check)
{
    if (!m_checkOnSelect)
        return;
    // The item's own check comes first, since CheckState counts it when it decides about the
    // parent.
    SetCheck(item, check);
    CheckState(item, check);
}

void CMultSelectTreeCtrl::ClearSelection(BOOL uncheck)
{
    // Walks the whole tree and not just the visible items, so selections inside collapsed branches
    // go too.
    for (HTREEITEM item = GetRootItem(); item; item = GetNextItem(item)) {
        if (!(GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED))
            continue;
        setSelected(item, false);
        if (uncheck)
            checkAndSpread(item, false);
    }
}

// Works in one pass down the visible items, and either end may come first. With A to E visible,
// from D and to B, A is cleared, the walk stops at B and takes D as the last, B to D are selected
// and E is cleared.
int CMultSelectTreeCtrl::SelectItems(HTREEITEM from, HTREEITEM to)
{
    HTREEITEM item = GetRootItem();
    for (; item && item != from && item != to; item = GetNextVisibleItem(item)) {
        setSelected(item, false);
        checkAndSpread(item, false);
    }
    if (!item)
        return 0;
    // Moves the caret before the range is marked, because a caret change alters selected bits that
    // the loop below then sets for good.
    SelectItem(to);
    if (to)
        checkAndSpread(to, true);
    const HTREEITEM last = item == to ? from : to;
    bool inside = true;
    for (; item; item = GetNextVisibleItem(item)) {
        setSelected(item, inside);
        checkAndSpread(item, inside);
        // Tested after marking, so the last item belongs to the range.
        if (item == last)
            inside = false;
    }
    return 1;
}

void CMultSelectTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    HTREEITEM hit = HitTest(point);
    if (flags & MK_CONTROL) {
        if (!hit) {
            CTreeCtrl::OnLButtonDown(flags, point);
            return;
        }
        // Both states are read before the base class handles the click, which moves the caret and
        // changes them.
        const bool newState = !(GetItemState(hit, TVIS_SELECTED) & TVIS_SELECTED);
        HTREEITEM caret = GetSelectedItem();
        const bool caretSelected = caret && (GetItemState(caret, TVIS_SELECTED) & TVIS_SELECTED);
        // A click on the item that already has the caret would be no caret change; dropping the
        // caret first makes it one.
        if (hit == caret)
            SelectItem(nullptr);
        CTreeCtrl::OnLButtonDown(flags, point);
        setSelected(hit, newState);
        if (m_checkOnSelect)
            SetCheck(hit, newState);
        if (caret && caret != hit) {
            setSelected(caret, caretSelected);
            if (m_checkOnSelect)
                SetCheck(caret, caretSelected);
        }
        m_hAnchor = nullptr;
        return;
    }
    if (flags & MK_SHIFT) {
        // The anchor stays set after the click, so further Shift-clicks turn the range about the
        // same end.
        if (!m_hAnchor)
            m_hAnchor = GetSelectedItem();
        if (hit == GetSelectedItem())
            SelectItem(nullptr);
        CTreeCtrl::OnLButtonDown(flags, point);
        if (m_hAnchor)
            SelectItems(m_hAnchor, hit);
        return;
    }
    // Without unchecking: a plain click drops the selection but leaves the checks.
    ClearSelection(false);
    m_hAnchor = nullptr;
    CTreeCtrl::OnLButtonDown(flags, point);
}

void CMultSelectTreeCtrl::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    const bool shift = GetAsyncKeyState(static_cast<int>(VK_SHIFT)) < 0;
    if ((key == VK_UP || key == VK_DOWN) && shift) {
        HTREEITEM caret = GetSelectedItem();
        if (!m_hAnchor) {
            m_hAnchor = caret;
            ClearSelection(true);
        }
        HTREEITEM next = !caret ? nullptr : key == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret);
        if (!next)
            return;
        // Read before SelectItem, which selects the item itself. From anchor A, Down twice selects
        // A, B and C; Up then finds B selected, and the range shrinks to A and B.
        const bool wasSelected = (GetItemState(next, TVIS_SELECTED) & TVIS_SELECTED) != 0;
        SelectItem(next);
        checkAndSpread(next, true);
        // Stepping back onto a selected item shrinks the range: the caret
        // change has deselected the item left behind, which keeps its check.
        if (wasSelected)
            return;
        // The range grows: the caret change has deselected the item left behind, so it is selected
        // again.
        setSelected(caret, true);
        checkAndSpread(caret, true);
        return;
    }
    // Shift and Ctrl have codes below VK_SPACE, so pressing them alone keeps the selection and the
    // anchor; arrows, letters and digits lie above and drop both.
    if (key >= VK_SPACE) {
        m_hAnchor = nullptr;
        ClearSelection(true);
    }
    CTreeCtrl::OnKeyDown(key, repeatCount, flags);
}

BOOL CMultSelectTreeCtrl::OnNotifyReflect(NMHDR* header, LRESULT* result)
{
    if (header->code == TVN_DELETEITEM && reinterpret_cast<const NMTREEVIEW*>(header)->itemOld.hItem == m_hAnchor)
        m_hAnchor = nullptr;
    return CTreeCtrl::OnNotifyReflect(header, result);
}
