#pragma once

#include "platform/gui/CFont.h"
#include "platform/gui/CListCtrl.h"

#include <memory>

// What the custom list posts to its parent on every click in it: wParam 0
// when its header has exactly six columns, else 1; lParam the list's window.
inline constexpr UINT WM_CUSTOMLIST_CLICK = 0x8001;

// A thin report list for simple tables: a row is inserted with all its
// texts in one call, a heading click sorts the rows by that column's text
// (ordinal, ascending), a click is posted to the parent, and the font is
// set by face name and height. Sorting finds rows by their item data,
// which must differ from row to row.
class CCustomListCtrl : public CListCtrl {
public:
    CCustomListCtrl();
    ~CCustomListCtrl() override;

    // count wide texts follow, one per column; a null one leaves its column
    // empty. Item -1 appends. The new row's index, or the negative answer of
    // the insertion (no texts are set then).
    int InsertRow(int item, int count, ...);
    // The first selected row, -1 when none.
    int GetSelectedItem() const;
    using CWnd::SetFont;
    // Height -1 keeps the current font's height (0 without one); a height
    // h of 0 or more becomes -(h + 1); other negative heights stand.
    void SetFont(const wchar_t* face, int height);

protected:
    static int CompareProc(LPARAM data1, LPARAM data2, LPARAM sortInfo);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnClick(const NMHDR& notice);
    LRESULT OnColumnClick(const NMHDR& notice);

private:
    std::unique_ptr<CFont> m_font;
};
