#pragma once

#include "platform/gui/CHeaderCtrl.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/StateImageMask.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CImageList;

// Report list styles, extended styles, messages, notifications and item
// fields.
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_EDITLABELS = 0x0200;
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;
inline constexpr DWORD LVS_EX_LABELTIP = 0x4000;
inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_SETITEMCOUNT = 0x102F;
inline constexpr UINT LVM_SCROLL = 0x1014;
inline constexpr UINT LVM_GETEDITCONTROL = 0x1018;
inline constexpr UINT LVM_CANCELEDITLABEL = 0x10B3;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
// The state image: with LVS_EX_CHECKBOXES 1 is a clear box, 2 a checked one.
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVFI_PARAM = 0x0001;
inline constexpr UINT LVFI_STRING = 0x0002;
inline constexpr UINT LVFI_PARTIAL = 0x0008;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr UINT LVCF_IMAGE = 0x0010;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVIR_BOUNDS = 0;
inline constexpr int LVIR_LABEL = 2;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = 0x000E;
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVN_BEGINLABELEDITW = static_cast<UINT>(-175);
inline constexpr UINT LVN_ENDLABELEDITW = static_cast<UINT>(-176);
inline constexpr UINT LVN_GETDISPINFOW = static_cast<UINT>(-177);
inline constexpr UINT LVN_ODFINDITEMW = static_cast<UINT>(-179);
// The longest cell text an owner-data list asks for.
inline constexpr int kListCellTextMax = 260;

// One item or sub-item; the fields named in mask are read or written. The
// parameter is 64-bit safe (the list keeps pointers in it).
struct LVITEMW {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

struct LVCOLUMNW {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    const wchar_t* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
};

struct LVHITTESTINFO {
    POINT pt{};
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = -1;
};

// A label-edit notification: the cell and its text (none when cancelled);
// LVN_GETDISPINFOW: the cell whose text an owner-data list asks for, with
// the buffer to fill.
struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

// NM_CLICK and LVN_COLUMNCLICK: the cell or column and the point;
// LVN_ITEMCHANGED: the item and its states before and after.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = -1;
    POINT ptAction{};
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    LPARAM lParam = 0;
};

// FindItem by item data (LVFI_PARAM); an owner-data list's type-ahead by
// text (LVFI_STRING).
struct LVFINDINFOW {
    UINT flags = 0;
    const wchar_t* psz = nullptr;
    LPARAM lParam = 0;
};

// LVN_ODFINDITEMW: the search of an owner-data list, answered with the
// found item or -1.
struct NMLVFINDITEMW {
    NMHDR hdr;
    int iStart = 0;
    LVFINDINFOW lvfi;
};

// Negative, zero or positive as the first item's data sorts before, with
// or after the second's.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM sortData);

// A list in report view: rows of cells under a header whose headings are the
// columns. The list paints each visible cell through DrawCell into the
// window's image, after WM_ERASEBKGND erased it; a derived list paints its
// cells itself. A press selects and focuses the row under it; a release over
// a cell tells the parent NM_CLICK, a double click NM_DBLCLK (also over
// empty space), a heading click LVN_COLUMNCLICK (the
// header acts as buttons unless the list has LVS_NOSORTHEADER); the arrow
// and page keys move the selection.
//
// Without LVS_SINGLESEL several rows may be selected: SetItemState selects
// or deselects the one row it names (-1 names every row), a press with Ctrl
// flips its row's selection and one with Shift selects the rows from the
// last row pressed alone or with Ctrl (the anchor) to its own. A plain press
// and the keys select their row alone. With LVS_SINGLESEL the row that is
// selected takes the selection from the others. One row at most has the
// focus.
//
// With LVS_EX_CHECKBOXES every row has a check box (state image 1 clear, 2
// checked) before its first cell; a press on the box flips it. Every state
// change, from code or input, is told to the list itself (OCM_NOTIFY) and
// then to the parent as LVN_ITEMCHANGED at once, the rows that lost a state
// before the row that was changed.
//
// With LVS_OWNERDATA the list keeps no rows: it has the count that
// LVM_SETITEMCOUNT gives it and the states of its rows, and asks for each
// cell's text as it needs it with LVN_GETDISPINFOW, offered to itself
// (OCM_NOTIFY) and then to its parent. Typed characters search the rows
// with LVN_ODFINDITEMW, offered to the list itself; the row it answers is
// selected.
class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The header; a derived list gives its own before creation.
    CHeaderCtrl* GetHeaderCtrl() const { return m_pHeader; }
    // A column inserted at 0 is left-aligned whatever its format.
    int InsertColumn(int col, const LVCOLUMNW* column);
    BOOL DeleteColumn(int col);
    int GetColumnWidth(int col) const;
    BOOL SetColumnWidth(int col, int width);
    // The header's format of col, LVCFMT_LEFT when out of range.
    int GetColumnFormat(int col) const;

    int GetItemCount() const;
    // An owner-data list's row count (negative counts as 0); the rows'
    // states beyond it go.
    BOOL SetItemCount(int count);
    int InsertItem(const LVITEMW* item);
    int InsertItem(int item, const wchar_t* text);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItem(const LVITEMW* item);
    BOOL GetItem(LVITEMW* item) const;
    BOOL SetItemText(int item, int sub, const wchar_t* text);
    std::wstring GetItemText(int item, int sub) const;
    LPARAM GetItemParam(int item) const;
    BOOL SetItemParam(int item, LPARAM param);
    int GetItemImage(int item) const;
    // Sets the states under mask of item, or of every row when item is -1
    // (there neither the focus nor, with LVS_SINGLESEL, the selection is
    // given to all).
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The row's check box (LVS_EX_CHECKBOXES): state image 2 is checked.
    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check = true);
    // The next item after start with the flags (LVNI_SELECTED), or -1.
    int GetNextItem(int start, UINT flags) const;
    // The first item after start whose data is find's (LVFI_PARAM), or -1.
    int FindItem(const LVFINDINFOW* find, int start = -1) const;
    // Orders the items by compare on their data, equal ones keeping their
    // order. The rows stay in place while compare runs, so it may look
    // items up.
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortData);
    int GetTopIndex() const { return m_top; }
    int GetCountPerPage() const;
    BOOL EnsureVisible(int item, BOOL partialOk);
    // Scrolls by dy pixels (whole rows) and dx pixels.
    BOOL Scroll(CSize size);
    int GetScrollX() const { return m_scrollX; }

    // The hit item (-1 none); iSubItem the column.
    int SubItemHitTest(LVHITTESTINFO* info) const;
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int item, int sub, int code, CRect& rect) const;

    DWORD GetExtendedStyle() const { return m_exListStyle; }
    DWORD SetExtendedStyle(DWORD style);
    void SetImageList(CImageList* images) { m_pImages = images; }
    CImageList* GetImageList() const { return m_pImages; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_crBackground; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_crText; }
    // The colour behind the item texts; the rows are filled with it.
    COLORREF SetTextBkColor(COLORREF color);
    COLORREF GetTextBkColor() const { return m_crTextBackground; }

    // The pixel height of a row.
    int RowHeight() const;
    // The top of the rows, where the header's layout left them.
    int RowsTop() const { return m_rowsTop; }

protected:
    // Before creation: the header the list lays out and paints with.
    void UseHeader(CHeaderCtrl* header) { m_pHeader = header; }
    // The row height the list asks for; the font's by default.
    virtual int MeasureRow() const;
    // Paints one cell into dc, a context over the cell's own image: rect is
    // the whole image. The default paints the text on the window colours,
    // the selected row highlighted.
    virtual void DrawCell(CDC& dc, int item, int sub, const CRect& rect);
    // The check box of a row, clear or checked, filling box.
    static void drawCheckBox(CDC& dc, const CRect& box, bool checked);
    // Runs after the rows were painted.
    virtual void AfterPaint(CDC& dc);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    // Selects and focuses item and deselects every other row, as a plain
    // press does.
    void SelectOnly(int item);
    // Fills hdr from the list and sends WM_NOTIFY to the parent (0 without
    // one).
    LRESULT NotifyParent(NMHDR& hdr, UINT code);
    // Offers the notification to the list first (OCM_NOTIFY), then, when it
    // is not taken and toParent, to the parent.
    void reflect(NMHDR& hdr, UINT code, bool toParent);
    void layOutHeader();

private:
    struct Row {
        std::vector<std::wstring> texts;
        int image = -1;
        LPARAM param = 0;
        UINT state = 0;
    };
    bool validItem(int item) const { return item >= 0 && item < GetItemCount(); }
    bool hasCheckBoxes() const { return (m_exListStyle & LVS_EX_CHECKBOXES) != 0; }
    // The check box of a row in client coordinates, beside the first cell.
    CRect checkBoxRect(int item) const;
    bool ownerData() const { return (GetStyle() & LVS_OWNERDATA) != 0; }
    // The state of every row that may have one, by item.
    std::vector<std::pair<int, UINT*>> rowStates();
    std::wstring askCellText(int item, int sub) const;
    int columnLeft(int col) const;
    bool singleSelection() const { return (GetStyle() & LVS_SINGLESEL) != 0; }
    // A press on item with the mouse flags (MK_CONTROL, MK_SHIFT).
    void clickRow(int item, UINT flags);
    // Gives every row the state next makes of its old one (an owner-data
    // list first gets a state for each row from first to last), then tells
    // each row that changed, acted last.
    BOOL updateStates(int first, int last, int acted, const std::function<UINT(int, UINT)>& next);

    std::unique_ptr<CHeaderCtrl> m_defaultHeader;
    CHeaderCtrl* m_pHeader;
    std::vector<Row> m_rows;
    int m_virtualCount = 0;
    std::map<int, UINT> m_virtualStates;
    std::wstring m_typed;
    unsigned long long m_typedAt = 0;
    // Where a Shift press selects from; -1 none.
    int m_anchor = -1;
    int m_top = 0;
    int m_scrollX = 0;
    int m_rowsTop = 0;
    DWORD m_exListStyle = 0;
    CImageList* m_pImages = nullptr;
    COLORREF m_crBackground;
    COLORREF m_crText;
    // None set: the rows take the list's background.
    COLORREF m_crTextBackground = 0xFFFFFFFF;
};
