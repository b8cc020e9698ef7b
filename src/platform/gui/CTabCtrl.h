#pragma once

#include "platform/gui/CWnd.h"

#include <string>

// Tab control style: rows of tabs instead of one scrolling row. Qt's tab
// bar keeps one row; the style is kept for those who ask.
inline constexpr DWORD TCS_MULTILINE = 0x0200;
// Owner-drawn tabs: each tab's face comes from the control's reflected
// WM_DRAWITEM (OCM_DRAWITEM).
inline constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
// WM_NOTIFY code sent to the parent when the operator selects another tab.
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Sent before the operator's choice changes the selection; non-zero keeps it.
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// A parent's notification handed back to the control that sent it: the
// platform's reflected WM_NOTIFY and WM_DRAWITEM.

// Hit test of a tab control: the point in client coordinates, and where it
// lies.
inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEM = 0x0006;
struct TCHITTESTINFO {
    POINT pt{0, 0};
    UINT flags = 0;
};

// A row of tabs above a display area (Qt's tab bar). Each item has a text
// and a pointer-sized parameter. Only the operator's changes of selection
// notify the parent; the operations here do not.
class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The index given to the item, or -1 without a window.
    int InsertItem(int index, const std::wstring& text, LPARAM param = 0);
    int GetItemCount() const;
    // -1 when none is selected.
    int GetCurSel() const;
    // The previous selection.
    int SetCurSel(int index);
    std::wstring GetItemText(int index) const;
    BOOL SetItemText(int index, const std::wstring& text);
    LPARAM GetItemData(int index) const;
    // In the control's client coordinates.
    BOOL GetItemRect(int index, RECT* rect) const;
    // The tab at the point, or -1 (flags TCHT_NOWHERE).
    int HitTest(TCHITTESTINFO* info) const;
    // larger false: the window rectangle becomes the display area below
    // the tabs; true: the display area becomes the window rectangle.
    void AdjustRect(BOOL larger, RECT* rect) const;
};
