#pragma once

#include "platform/gui/CListBox.h"
#include "platform/gui/CScrollBar.h"
#include "platform/gui/CWnd.h"

#include <memory>

// A drop-down window of a list box and a vertical scroll bar, which tells
// its owner what the user does in it: WM_XCOMBOLIST_VK_RETURN and
// WM_XCOMBOLIST_VK_ESCAPE for those keys, WM_XCOMBOLIST_KEYDOWN for the
// keys that move in the list (the scroll bar following), and
// WM_XCOMBOLIST_LBUTTONUP when a button is released in it. From its third
// loss of the focus it asks to be closed (WM_XCOMBOLIST_VK_ESCAPE).
class CXComboList : public CWnd {
public:
    static constexpr UINT kListBoxId = 1;
    static constexpr UINT kScrollBarId = 2;

    explicit CXComboList(CWnd* owner);
    ~CXComboList() override;

    CListBox* GetListBox() const { return m_pListBox.get(); }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }
    CWnd* GetOwner() const { return m_pOwner; }
    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    // Shows the window and focuses its list. The first time it is also made
    // a whole number of rows high (rows × row height + 4), the scroll bar
    // scrollWidth wide along its right edge and the list scrolled so that
    // the row before the selection is at the top.
    void Show(int scrollWidth);

    BOOL PreTranslateMessage(MSG* msg) override;
    // The list's and the scroll bar's part: a released button, a scroll
    // request of the bar.
    void listButtonReleased();
    void scrollRequested(UINT code, UINT position);

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnTimer(std::uintptr_t id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWindow) override;

private:
    void notifyOwner(UINT message);
    int rowAfterKey(UINT key) const;
    void layOut(int scrollWidth);

    std::unique_ptr<CListBox> m_pListBox;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    CWnd* m_pOwner;
    int m_nFocusLosses = 0;
    bool m_bFirstShow = true;
};
