#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DrawItem.h"

// GetState's pushed bit; the check states.
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// A button window that this layer draws itself. With the BS_OWNERDRAW type
// every paint goes to DrawItem (state ODS_DISABLED while disabled,
// ODS_SELECTED while pushed); any other type shows its text on a plain
// face. Pointer input arrives as messages, as in any plain window.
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
    void OnPaint() override;

private:
    bool m_pushed = false;
    int m_check = BST_UNCHECKED;
};
