#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/DrawItem.h"

#include <cstdint>
#include <string>
#include <vector>

class CDC;

// List box messages and answers.
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_ERR = -1;

// What a list box tells its parent in WM_COMMAND.
inline constexpr UINT LBN_SELCHANGE = 1;

// List box styles.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
// A click toggles the row it hits.
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
// A click selects the row alone, with Control it toggles, with Shift it
// selects the rows from the last one clicked.
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_NOSEL = 0x4000;

// What MeasureItem fills in; itemData is 0 when the request names no item.
struct MEASUREITEMSTRUCT {
    UINT itemID = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};

// What CompareItem compares: two items and their data.
struct COMPAREITEMSTRUCT {
    UINT itemID1 = 0;
    std::uintptr_t itemData1 = 0;
    UINT itemID2 = 0;
    std::uintptr_t itemData2 = 0;
};

// A list box with fixed-height items: items with texts and item data, a
// single selection (or several, with LBS_MULTIPLESEL or LBS_EXTENDEDSEL),
// a top index. An owner-drawn list draws each visible item through
// DrawItem, any other draws the texts itself; the LB_ messages above work on
// it as the methods do. It is also the window of a dialog template's
// "ListBox" item.
// With LBS_OWNERDRAWVARIABLE each item is measured through MeasureItem as it
// is added and, without LBS_HASSTRINGS, keeps the added pointer as the
// item's data (a fixed-height list always keeps the text). LBS_SORT places
// each added item: by CompareItem (negative: the first item goes before the
// second) in an owner-drawn list without LBS_HASSTRINGS, else by its text
// ignoring case, after equal texts. InsertString places an item at the index
// it is given, sorted or not.
// A press on a row selects it, and a selection made by the mouse or the keys
// tells the parent LBN_SELCHANGE when the list has LBS_NOTIFY.
class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddString(const wchar_t* text);
    // -1 appends. The new item's index, or LB_ERR for an index beyond the
    // end.
    int InsertString(int index, const wchar_t* text);
    // The count left, or LB_ERR.
    int DeleteString(int index);
    // In client coordinates; LB_ERR for an index outside the list.
    int GetItemRect(int index, RECT* rect) const;
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void ResetContent();
    // LB_ERR for an index outside the list, which clears the selection;
    // LB_ERR in a list of several selections.
    int SetCurSel(int index);
    // The selected row; in a list of several selections the row last
    // pressed or reached by a key.
    int GetCurSel() const { return m_selection; }
    // Several selections: selects or clears a row (-1: every row); LB_ERR
    // in a single-selection list or for an index outside the list.
    int SetSel(int index, BOOL select = true);
    // Positive when the row is selected, LB_ERR outside the list.
    int GetSel(int index) const;
    // LB_ERR in a single-selection list.
    int GetSelCount() const;
    // The selected rows in order, at most maxItems of them; their count, or
    // LB_ERR in a single-selection list.
    int GetSelItems(int maxItems, int* items) const;
    // The first row after start (-1: from the first), wrapping round, whose
    // text equals text (Exact) or begins with it, ignoring case; LB_ERR
    // when none does.
    int FindStringExact(int start, const wchar_t* text) const;
    int FindString(int start, const wchar_t* text) const;
    int GetTopIndex() const { return m_top; }
    int SetTopIndex(int index);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    std::uintptr_t GetItemData(int index) const;
    int SetItemData(int index, std::uintptr_t data);
    std::wstring GetText(int index) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnPaint() override;
    virtual void DrawItem(DRAWITEMSTRUCT* item) { (void)item; }
    virtual void MeasureItem(MEASUREITEMSTRUCT* item) { (void)item; }
    virtual int CompareItem(COMPAREITEMSTRUCT* item) { (void)item; return 0; }
    // The keys of a list with the focus: Up and Down one row, Page Up and
    // Page Down a visible page less one row, Home and End to the ends (from
    // no selection, Down and Up start at the first row). The row reached is
    // selected through SelectByKey, the others pass on.
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    virtual int SelectByKey(int index);
    // Takes the focus and selects the row pressed.
    void OnLButtonDown(UINT flags, CPoint point) override;
    // The row under a client point, -1 for none.
    int rowAt(CPoint point) const;

private:
    struct Item {
        std::wstring text;
        std::uintptr_t data = 0;
        int height = 0;
        bool selected = false;
    };
    bool variable() const { return (GetStyle() & LBS_OWNERDRAWVARIABLE) != 0; }
    bool ownerDrawn() const { return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool several() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    int sortedPlace(const wchar_t* text, std::uintptr_t data);
    int find(int start, const wchar_t* text, bool exact) const;
    // Several selections: the row alone is selected and becomes current.
    void selectAlone(int index);
    void notifySelectionChange();
    void drawText(CDC& dc, const DRAWITEMSTRUCT& item);
    int heightOf(int index) const;
    int insertAt(int index, const wchar_t* text);
    bool valid(int index) const { return index >= 0 && index < GetCount(); }
    int visibleRows() const;
    void scrollIntoView(int index);

    std::vector<Item> m_items;
    int m_selection = -1;
    // Where a Shift press of an extended list starts its range.
    int m_anchor = -1;
    int m_top = 0;
    int m_itemHeight = 16;
};
