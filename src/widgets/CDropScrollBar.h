#pragma once

#include "platform/gui/CScrollBar.h"

class CDropListBox;

// The scroll bar of the drop-down window, kept in step with its list.
class CDropScrollBar : public CScrollBar {
public:
    CDropScrollBar() = default;

    // Binds the list: range 0 to count - 1, a page of the visible rows.
    void SetList(CDropListBox* list);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnReflectedVScroll(UINT code, UINT position) override;

private:
    CDropListBox* m_pList = nullptr;
};
