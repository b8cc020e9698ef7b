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
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr LRESULT LB_ERR = -1;

// List box styles.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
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

// An owner-drawn list box with fixed-height items: items with texts and item
// data, a single selection, a top index. The list draws each visible item
// through DrawItem; the LB_ messages above work on it as the methods do.
// With LBS_OWNERDRAWVARIABLE each item is measured through MeasureItem as it
// is added and, without LBS_HASSTRINGS, keeps the added pointer as the
// item's data (a fixed-height list always keeps the text); LBS_SORT places each added item by
// CompareItem (negative: the first item goes before the second);
// InsertString places an item at the index it is given, sorted or not.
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
    // LB_ERR for an index outside the list, which clears the selection.
    int SetCurSel(int index);
    int GetCurSel() const { return m_selection; }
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
    virtual int SelectByKey(int index) { return SetCurSel(index); }

private:
    struct Item {
        std::wstring text;
        std::uintptr_t data = 0;
        int height = 0;
    };
    bool variable() const { return (GetStyle() & LBS_OWNERDRAWVARIABLE) != 0; }
    int heightOf(int index) const;
    int insertAt(int index, const wchar_t* text);
    bool valid(int index) const { return index >= 0 && index < GetCount(); }
    int visibleRows() const;
    void scrollIntoView(int index);

    std::vector<Item> m_items;
    int m_selection = -1;
    int m_top = 0;
    int m_itemHeight = 16;
};
