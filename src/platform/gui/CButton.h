#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DrawItem.h"

// GetState's pushed bit; the check states.
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// A button window that this layer draws itself. With the BS_OWNERDRAW type
// every paint asks the parent to draw it (WM_DRAWITEM, state ODS_DISABLED
// while disabled, ODS_SELECTED while pushed); the parent's default hands
// that back to the button's DrawItem, which also draws when the parent
// leaves it undone. Any other type shows its text on a plain face.
// Pressing the left button pushes it; releasing over it sends the parent
// WM_COMMAND with BN_CLICKED and the button's handle, unless a derived
// button handles the pointer itself.
class CButton : public CWnd {
public:
    // PreSubclassWindow runs once the window exists.
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The pushed look; repaints when it changes.
    void SetState(BOOL pushed);
    UINT GetState() const { return m_pushed ? BST_PUSHED : 0; }
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    // The check state a check box holds (BST_CHECKED or BST_UNCHECKED); a
    // check box made from a template shows it.
    void SetCheck(int state);
    int GetCheck() const;

protected:
    void PreSubclassWindow() override {}
    virtual void DrawItem(DRAWITEMSTRUCT* item) { (void)item; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    // Qt's own button (made from a template) clicks by itself.
    bool clicksByItself() const;

    bool m_pushed = false;
    bool m_tracking = false;
    int m_check = BST_UNCHECKED;
};
