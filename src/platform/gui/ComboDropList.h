#pragma once

#include "platform/gui/CListBox.h"

class CComboBox;

// The dropped list of an owner-drawn combo box: a top-level list above the
// other windows whose items are the box's, drawn by the box. A press picks
// the item under the pointer; the release closes the list and hands the
// pick to the box.
class ComboDropList : public CListBox {
public:
    explicit ComboDropList(CComboBox* combo) : m_combo(combo) {}

    BOOL CreateFor(const RECT& screenRect);
    // The item at a client point, or -1.
    int ItemFromPoint(CPoint point) const;
    CRect ItemRect(int index) const;
    // The list's own handling of a message, for a window that takes the
    // list over and passes messages on.
    LRESULT CallOwnProcedure(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ComboDropList::WindowProc(message, wParam, lParam);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    CComboBox* m_combo;
};
