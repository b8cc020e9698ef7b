#pragma once

#include "platform/gui/CWnd.h"

#include <string>

// Tab control style: rows of tabs instead of one scrolling row. Qt's tab
// bar keeps one row; the style is kept for those who ask.
inline constexpr DWORD TCS_MULTILINE = 0x0200;
// WM_NOTIFY code sent to the parent when the operator selects another tab.
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);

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
    // larger false: the window rectangle becomes the display area below
    // the tabs; true: the display area becomes the window rectangle.
    void AdjustRect(BOOL larger, RECT* rect) const;
};
