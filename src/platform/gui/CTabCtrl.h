#pragma once

#include "platform/gui/CWnd.h"

#include <string>
#include <vector>

// Tab control styles: tabs below the display area (TCS_BOTTOM), or with
// TCS_VERTICAL at its left, or at its right with TCS_RIGHT; tabs that do
// not fit wrap into further rows (TCS_MULTILINE) instead of running on.
inline constexpr DWORD TCS_BOTTOM = 0x0002;
inline constexpr DWORD TCS_RIGHT = 0x0002;
inline constexpr DWORD TCS_VERTICAL = 0x0080;
inline constexpr DWORD TCS_MULTILINE = 0x0200;
// Owner-drawn tabs: each tab's face comes from the control's reflected
// WM_DRAWITEM (OCM_DRAWITEM).
inline constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
// WM_NOTIFY code sent to the parent when the operator selects another tab.
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
// Sent before the operator's choice changes the selection; non-zero keeps it.
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

// Tab control messages and item fields.
inline constexpr UINT TCM_SETIMAGELIST = 0x1303;
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_GETITEMRECT = 0x130A;
inline constexpr UINT TCM_GETROWCOUNT = 0x132C;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_HITTEST = 0x130D;
inline constexpr UINT TCM_ADJUSTRECT = 0x1328;
inline constexpr UINT TCM_GETITEMW = 0x133C;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;

// One tab's fields named in mask; the text is copied into pszText, at
// most cchTextMax characters with the terminator.
struct TCITEMW {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

class CImageList;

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

// A row of tabs above a display area (Qt's tab bar). Each item has a text,
// an image index (-1: none) into the control's image list and a
// pointer-sized parameter. Only the operator's changes of selection notify
// the parent; the operations here do not. With TCS_BOTTOM, TCS_VERTICAL or
// TCS_MULTILINE the control lays its tabs out itself along the side the
// style names. Its painting is Qt's (the default WM_PAINT); a derived
// control that paints in OnPaint shows its own picture instead.
class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The index given to the item, or -1 without a window.
    int InsertItem(int index, const std::wstring& text, LPARAM param = 0);
    int GetItemCount() const;
    // False for an index outside the tabs.
    BOOL DeleteItem(int index);
    // -1 when none is selected.
    int GetCurSel() const;
    // The previous selection.
    int SetCurSel(int index);
    std::wstring GetItemText(int index) const;
    BOOL SetItemText(int index, const std::wstring& text);
    LPARAM GetItemData(int index) const;
    // -1 without one, or for an index outside the tabs.
    int GetItemImage(int index) const;
    BOOL SetItemImage(int index, int image);
    // The fields that item's mask names; false for an index outside.
    BOOL GetItem(int index, TCITEMW* item) const;
    // The list is the caller's; the previous one.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_images; }
    // In the control's client coordinates.
    BOOL GetItemRect(int index, RECT* rect) const;
    // How many rows (columns of upright tabs) the tabs take: 1 unless the
    // control wraps them; 0 without tabs.
    int GetRowCount() const;
    // The tab at the point, or -1 (flags TCHT_NOWHERE).
    int HitTest(TCHITTESTINFO* info) const;
    // larger false: the window rectangle becomes the display area below
    // the tabs; true: the display area becomes the window rectangle.
    void AdjustRect(BOOL larger, RECT* rect) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The default painting: Qt's.
    void OnPaint() override;

private:
    bool laysOutItself() const;
    // The tabs' rectangles laid out along the style's side, and how many
    // rows (columns for vertical tabs) they take.
    std::vector<RECT> sideLayout(int* rows) const;
    int stripThickness() const;

    CImageList* m_images = nullptr;
};
