#pragma once

#include "platform/CString.h"
#include "platform/ComBase.h"
#include "platform/gui/CListBox.h"

#include <list>
#include <map>
#include <memory>

// One line under a category.
struct CatListItem {
    CString text;
    // 0 unchecked box, 1 checked box; any other value shows no box.
    int check = 0;
    int data = 0;
};

// A category: a header line with a plus or minus box and its items.
struct CatListCategory {
    bool expanded = false;
    // The list box line of the header, -1 before it is inserted.
    int line = -1;
    std::list<CatListItem> items;
};

// An owner-drawn list box (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS) of items
// grouped under named categories, each category a header line whose box
// folds its items in or out; items may show check boxes. With LBS_SORT
// categories and items are placed in order ignoring case; LBS_NOSEL shows
// no selection. The control keeps its categories itself and mirrors the
// shown ones into the list box's lines, each line's data the pointer of its
// category. Bad arguments answer E_POINTER or E_INVALIDARG and change
// nothing.
class CCatListBox : public CListBox {
public:
    CCatListBox();
    ~CCatListBox() override;

    // A box of a window class that hears of double clicks.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    HRESULT AddCategory(const wchar_t* name);
    // The item's position in its category, -1 on failure; a missing
    // category is made first (collapsed).
    int AddItem(const wchar_t* category, const wchar_t* text, int check);
    HRESULT RemoveCategory(const wchar_t* name);
    HRESULT RemoveItem(const wchar_t* category, int position);
    HRESULT DeleteLine(int line);
    // Frees the categories, leaving the list box lines alone.
    void RemoveAllCategories();
    void ResetContent();
    HRESULT Expand(const wchar_t* category, bool expand);
    bool IsExpanded(const wchar_t* category) const;
    HRESULT SelectItem(const wchar_t* category, int position);
    // The previous flag.
    bool SetCheckBoxes(bool show);
    int GetCategoryCount() const { return static_cast<int>(m_categories.size()); }
    // byLine: of that list box line; else at that place in name order.
    // Null when there is none.
    const wchar_t* GetCategoryName(int index, bool byLine) const;
    int GetCategoryIndex(const wchar_t* name) const;
    bool CategoryExists(const wchar_t* name) const { return GetCategoryIndex(name) >= 0; }
    bool IsCategory(int line) const;
    int GetItemCount(const wchar_t* category) const;
    int GetItemPosition(int line) const;
    const wchar_t* GetItemText(const wchar_t* category, int position) const;
    int GetItemCheck(const wchar_t* category, int position) const;
    HRESULT SetItemCheck(const wchar_t* category, int position, int check);
    int GetItemData(const wchar_t* category, int position) const;
    HRESULT SetItemData(const wchar_t* category, int position, int data);
    // The first item after start whose text is text; -1 when none.
    int FindItem(const wchar_t* category, int start, const wchar_t* text) const;

    // The square of a line's plus, minus or check box.
    static CRect BoxOf(const CRect& line);

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Categories = std::map<CString, std::unique_ptr<CatListCategory>>;

    CatListCategory* find(const wchar_t* name) const;
    CatListItem* itemAt(const wchar_t* category, int position) const;
    CatListCategory* categoryOfLine(int line) const;
    bool sorted() const { return (GetStyle() & LBS_SORT) != 0; }
    // Moves every header below line by delta.
    void shiftBelow(int line, int delta);
    // Clears the drawing flag around a change of lines, then repaints.
    template <typename Change>
    void changeLines(Change change);
    void toggleLine(int line);
    void SetItemDataPtr(int line, CatListCategory* category);
    void pressed(CPoint point);

    Categories m_categories;
    bool m_checkBoxes = false;
    bool m_drawing = true;
};
