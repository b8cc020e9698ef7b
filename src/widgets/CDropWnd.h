#pragma once

#include "platform/gui/CWnd.h"
#include "widgets/ComboItem.h"

#include <memory>
#include <vector>

class CAdvComboBox;
class CDropListBox;
class CDropScrollBar;

// The drop-down window of the advanced combo box: a frameless window below
// or above the box with the entries in a list, a scroll bar beside it and a
// size grip in the bottom-right corner. It places itself when it is made,
// passes the mouse capture among itself, its list and its scroll bar, and
// asks the box to close it (WM_ACB_CLOSEUP) on a press outside it or when
// the application loses activation. The box destroys it.
class CDropWnd : public CWnd {
public:
    CDropWnd(CAdvComboBox* combo, const std::vector<ComboItem>& items, DWORD acbStyle);
    ~CDropWnd() override;

    // rect is the box's screen rectangle moved down by its height; the
    // window then places itself within the parent.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id) override;
    void SetScrollWidth(int width) { m_nScrollWidth = width; }

    CDropListBox* GetList() const { return m_pList.get(); }
    CDropScrollBar* GetScrollBar() const { return m_pScroll.get(); }
    CRect GetGripRect() const { return m_rcGrip; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    // Releases the capture, destroys the list and empties the grip.
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int scrollWidth() const;
    void place();
    void resizeTo(CPoint point);

    CAdvComboBox* m_pCombo;
    std::vector<ComboItem> m_items;
    DWORD m_acbStyle;
    std::unique_ptr<CDropScrollBar> m_pScroll;
    std::unique_ptr<CDropListBox> m_pList;
    CRect m_createRect;
    CRect m_rcList;
    CRect m_rcScroll;
    CRect m_rcGrip;
    int m_nScrollWidth = 0;
    int m_nMaxWidth = 1000;
    int m_nMaxHeight = 1000;
    bool m_bResizing = false;
    CPoint m_ptDown;
    int m_nGripOffsetX = 0;
    int m_nGripOffsetY = 0;
};
