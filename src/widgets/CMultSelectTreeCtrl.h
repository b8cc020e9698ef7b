#pragma once

#include "platform/gui/CTreeCtrl.h"

// A tree with multiple selection: Ctrl-click toggles an item, Shift-click
// and Shift+Up or Down select ranges from an anchor. With check-on-select
// the selection drives the items' check boxes, and check changes spread
// to children and parents.
class CMultSelectTreeCtrl : public CTreeCtrl {
public:
    void SetCheckOnSelect(int checkOnSelect) { m_checkOnSelect = checkOnSelect; }
    // Spreads a check change of the item (whose own check the caller has
    // set) to its relatives; nothing without check-on-select. Always 0.
    long CheckState(HTREEITEM item, BOOL check);

    // The next item in depth-first pre-order; an item marked as having
    // children leads to its first child (null when it has none in fact).
    virtual HTREEITEM GetNextItem(HTREEITEM item);
    virtual HTREEITEM GetNextItem(HTREEITEM item, UINT code) { return CTreeCtrl::GetNextItem(item, code); }

    HTREEITEM anchor() const { return m_hAnchor; }

protected:
    // Deselects every selected item; with uncheck and check-on-select also
    // unchecks it and spreads that.
    void ClearSelection(BOOL uncheck);
    // Selects the visible items from one end to the other and deselects
    // the rest; 0 when neither end is visible.
    int SelectItems(HTREEITEM from, HTREEITEM to);

    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // A deleted anchor ends the range.
    BOOL OnNotifyReflect(NMHDR* header, LRESULT* result) override;

    HTREEITEM m_hAnchor = nullptr;
    int m_checkOnSelect = 0;

private:
    void setSelected(HTREEITEM item, bool selected);
    // Sets the check and, with check-on-select, spreads it.
    void checkAndSpread(HTREEITEM item, bool check);
    bool anyChildChecked(HTREEITEM item);
};
