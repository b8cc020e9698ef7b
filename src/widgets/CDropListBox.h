#pragma once

#include "platform/gui/CListBox.h"
#include "widgets/ComboItem.h"

class CAdvComboBox;
class CDropScrollBar;

// The list of the drop-down window: one row per entry, the entry under the
// pointer selected as it moves (disabled entries never), a release on an
// entry reported to the box as its choice.
class CDropListBox : public CListBox {
public:
    CDropListBox(CAdvComboBox* combo, CDropScrollBar* scroll);
    ~CDropListBox() override;

    // The entry's text as the row's string, a copy of the entry as its data.
    int AddItem(const ComboItem& item);
    // Moves to target, past disabled entries in the direction of travel;
    // answers target without selecting when only a disabled entry is left.
    int SetCurSel(int target);
    // Remembers the index for the scroll bar, moving the bar when asked.
    void SetTopIndex(int index, BOOL moveScrollBar);
    int GetBottomIndex() const;
    int GetVisibleCount() const;
    // The text's extent in the box's font, 14 pixels wider with
    // ACBS_ITEMMARGIN.
    void MeasureText(const wchar_t* text, int length, SIZE* size) const;
    void SetStyle(DWORD style) { m_acbStyle = style; }
    // The entry a row holds; null for a row outside the list.
    const ComboItem* entry(int index) const;

    // The row under a client point, or -1.
    int rowAt(CPoint point) const;
    // A release of the button over a row: chooses it unless it is disabled.
    void releaseAt(CPoint point);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDestroy() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    // The pointer's moves select and the release chooses; a press alone
    // changes nothing.
    void OnLButtonDown(UINT flags, CPoint point) override { CWnd::OnLButtonDown(flags, point); }
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The list's own keys move past disabled entries as SetCurSel does.
    int SelectByKey(int index) override { return SetCurSel(index); }
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;

private:
    void freeEntries();
    void moveScrollBar();

    CAdvComboBox* m_pCombo;
    CDropScrollBar* m_pScroll;
    int m_nLastTop = 0;
    DWORD m_acbStyle = 0;
};
