/*
 * Paints and operates a report list from a record kept for each cell, with the base list supplying
 * the text. A paint runs from DrawCell, which finds the record and settles the colours, to
 * DrawSubItem, which picks the painter for the cell's kind; a cell without a record is left to the
 * base class. Selection, ellipsis and padding are plain settings read at paint time, so they apply
 * to the whole list at once. The header control is a member of the list, and its spacing also
 * moves the images inside the cells.
 */
#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CImageList.h"
#include "platform/gui/CListCtrl.h"
#include "widgets/CXHeaderCtrl.h"
#include "widgets/XListCtrlData.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CXCombo;
class CXEdit;

// What the list tells its parent: wParam the item (-1 for the header),
// lParam the list's control id in the high word and the sub-item in the low.
inline constexpr UINT WM_XLISTCTRL_EDIT_END = 0x8258;
// With the layout above, control id 1005 and sub-item 3 travel as lParam 0x03ED0003, so each has
// to fit in 16 bits. An item of -1 arrives in the unsigned wParam and must be cast back to int
// before it is compared.
inline constexpr UINT WM_XLISTCTRL_COMBO_SELECTION = 0x8259;
inline constexpr UINT WM_XLISTCTRL_CHECKBOX_CLICKED = 0x825A;
inline constexpr UINT WM_XLISTCTRL_BUTTON_CLICKED = 0x825B;
inline constexpr UINT WM_XLISTCTRL_RADIO_CLICKED = 0x825C;

// The report list of the worksheet, the study review and the printed lists:
// each cell can be plain text, a check box, a radio button of a numbered
// group, a drop list, an in-place editor, a push button beside the text or
// a progress bar. Every item keeps one record per column; an index is good
// only when the item has a record for that column.
class CXListCtrl : public CListCtrl {
public:
    // A COLORREF with red, green and blue all 1, so it is a real, almost black colour and not a
    // value outside the colour range. Code that treats it as "none" has to compare for it
    // explicitly, because a paint call would simply draw with it.
    static constexpr COLORREF kNoColor = 0x010101;

    explicit CXListCtrl(bool textEntrySignalling = false);
    // Has to be defined where CXEdit and CXCombo are complete types: the unique_ptr members below
    // delete them, and this header only forward-declares both. An inline or defaulted destructor
    // here would not compile in files that include only this header.
    ~CXListCtrl() override;

    // Columns.
    int InsertColumn(int col, const LVCOLUMNW* column);
    int InsertColumn(int col, const wchar_t* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1,
                     int headerCheckState = 2);
    BOOL DeleteColumn(int col);
    int GetColumns() const;
    int GetItemWidth() const;
    int GetHeaderHeight() const;
    // Points at a member of the list, so the caller must not delete it or keep it longer than the
    // list.
    CXHeaderCtrl* GetXHeaderCtrl() { return &m_HeaderCtrl; }
    void HideHeader();
    void SetHeaderHeightInLines(int lines);
    void SetHeaderHeightPerLine(int pixels);
    // Reaches further than the header: drawImage uses the same spacing as the gap to the left of a
    // cell's image, so a larger value also pushes the images and the text after them to the right.
    void SetHeaderSpacing(int spacing) { m_HeaderCtrl.SetSpacing(spacing); }
    int GetHeaderSpacing() const { return m_HeaderCtrl.GetSpacing(); }
    void SetHeaderAlignment(UINT format) { m_HeaderCtrl.SetAlignment(format); }
    UINT GetHeaderAlignment() const { return m_HeaderCtrl.GetAlignment(); }
    void SetHeaderBkColor(COLORREF color) { m_HeaderCtrl.SetBkColor(color); }
    COLORREF GetHeaderTextColor() const { return m_HeaderCtrl.GetTextColor(); }
    int SetHeaderItemTextColor(int col, COLORREF color) { return m_HeaderCtrl.SetItemColor(col, color); }
    COLORREF GetHeaderItemTextColor(int col) const { return m_HeaderCtrl.GetItemColor(col); }
    int SetAllowUserInputHeader(int col, int allow) { return m_HeaderCtrl.SetAllowUserInput(col, allow); }
    int GetAllowUserInputHeader(int col) const { return m_HeaderCtrl.GetAllowUserInput(col); }
    void EnableHeaderDividerLines(int enable) { m_HeaderCtrl.EnableDividerLines(enable); }
    BOOL SetHeaderItem(int col, HDITEMW* item);
    BOOL GetHeaderItem(int col, HDITEMW* item) const;
    // 2 for a bad column or before the header exists.
    int GetHeaderCheckedState(int col) const;
    BOOL SetHeaderCheckedState(int col, int state);

    // Items.
    int InsertItem(int item, const wchar_t* text);
    int InsertItem(int item, const wchar_t* text, COLORREF textColor, COLORREF background);
    int InsertItem(const LVITEMW* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItem(const LVITEMW* item);
    BOOL SetItemData(int item, DWORD data);
    DWORD GetItemData(int item) const;
    int FindDataItem(DWORD data) const;
    XListCtrlCells* GetListItemData(int item) const;
    int GetCurSel(int* subItem = nullptr) const;
    BOOL SetCurSel(int item, BOOL ensureVisible = false);
    int GetLastSel(int* subItem = nullptr) const;

    // Cells.
    BOOL SetItemText(int item, int sub, const wchar_t* text);
    BOOL SetItemText(int item, int sub, const wchar_t* text, COLORREF textColor, COLORREF background);
    BOOL SetItemText(int item, int sub, int value);
    BOOL SetItemText(int item, int sub, unsigned char value);
    BOOL SetItemText(int item, int sub, float value);
    BOOL SetItemText(int item, int sub, double value);
    BOOL SetItemColors(int item, int sub, COLORREF textColor, COLORREF background);
    BOOL GetItemColors(int item, int sub, COLORREF& textColor, COLORREF& background) const;
    BOOL SetBold(int item, int sub, BOOL bold);
    BOOL GetBold(int item, int sub) const;
    BOOL SetModified(int item, int sub, BOOL modified);
    BOOL GetModified(int item, int sub) const;
    // Takes DT_ flags, not LVCFMT_ values. A stored value of (UINT)-1 means the cell follows its
    // column's format; any other value replaces that format completely, vertical placement
    // included.
    BOOL SetSubItemAlignment(int item, int sub, UINT format);
    UINT GetSubItemAlignment(int item, int sub) const;
    BOOL SetSubItemData(int item, int sub, DWORD data);
    DWORD GetSubItemData(int item, int sub) const;
    // A negative index means no image, and the text then starts at the cell's left edge plus the
    // padding.
    BOOL SetItemImage(int item, int sub, int image);
    // Affects more than the text colour: DrawSubItem paints a progress bar, check box or radio
    // button only for an enabled cell, and a disabled one gets the plain background and text.
    BOOL SetEnabled(BOOL enable, int item, int sub = -1);
    BOOL GetEnabled(int item, int sub = -1) const;
    void SetEnableByColumn(BOOL enable, int col);
    void SetEnableByColumns(BOOL enable, const std::vector<UINT>& cols);
    int SetAllowUserInput(int item, int sub, int value);
    int GetAllowUserInput(int item, int sub) const;
    BOOL SetCheckbox(int item, int sub, int state);
    BOOL IsSubItemCheckbox(int item, int sub) const;
    BOOL SetCheckedState(int item, int sub, int state);
    int GetCheckedState(int item, int sub) const;
    int CountCheckedItems(int col) const;
    BOOL SetRadio(int item, int sub, int group, int state);
    BOOL IsSubItemRadio(int item, int sub) const;
    int GetRadioGroup(int item, int sub) const;
    bool GetCheckedRadioButton(int group, int& item, int& sub) const;
    bool GetCheckedRadioButton(int item, int sub, int& checkedItem, int& checkedSub) const;
    void AllowDeselectRadio(bool allow) { m_bAllowDeselect = allow; }
    BOOL SetComboBox(int item, int sub, BOOL enable, CStringArray* strings, int dropHeight, int initialSel,
                     BOOL sort = false);
    BOOL IsSubItemCombo(int item, int sub) const;
    CString GetComboText(int item, int sub) const;
    void SetComboScrollBarWidth(int width) { m_nComboScrollBarWidth = width; }
    BOOL SetEdit(int item, int sub, BOOL edit = true);
    void FinishEditing();
    void Cleanup();
    // A width of 0 or less leaves the size to drawButton, which measures the caption at each
    // paint, so the button then follows changes of text and font.
    BOOL SetButton(int item, int sub, const wchar_t* text, int width = 0);
    BOOL SetButtonText(int item, int sub, const wchar_t* text);
    CString GetButtonText(int item, int sub) const;
    BOOL SetButtonWidth(int item, int sub, int width);
    int GetButtonWidth(int item, int sub) const;
    // The format receives one integer, the percentage; when it is empty, "%d%%" is used and 40
    // reads as "40%". With showText zero the bar is painted without a caption.
    BOOL SetProgress(int item, int sub, int showText = 1, const wchar_t* format = nullptr);
    // drawProgress scales by the stored percentage without limiting it, so the bar stays inside
    // its frame only for values from 0 to 100.
    BOOL UpdateProgress(int item, int sub, int percent);
    BOOL DeleteProgress(int item, int sub);
    void UpdateSubItem(int item, int sub);
    BOOL GetSubItemRect(int item, int sub, int code, CRect& rect) const;

    // Appearance and persistence.
    int SetEllipsis(int ellipsis);
    int GetEllipsis() const { return m_bUseEllipsis; }
    int GetListModified() const { return m_bListModified; }
    void SetListModified(int modified) { m_bListModified = modified; }
    // Only stores the flag; rows already on screen keep their look until they are painted again.
    void SetHighlightSelection(int highlight) { m_bHighlightSelection = highlight; }
    DWORD SetExtendedStyleX(DWORD style);
    // Kept apart from GetExtendedStyle, which is where getDrawColors looks for full-row selection;
    // a bit held only here does not change how the selection is painted.
    DWORD GetExtendedStyleX() const { return m_dwExtendedStyleX; }
    // Taken off both sides of the text by drawText. Boxes, progress bars and buttons use their own
    // fixed distances and do not move with it.
    void SetCellPadding(int padding) { m_nPadding = padding; }
    int GetCellPadding() const { return m_nPadding; }
    BOOL SetTextColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
    // The colour counts only together with a non-empty message; with an empty one AfterPaint shows
    // the default sentence in the window text colour.
    void SetEmptyMessage(const wchar_t* message, COLORREF color);
    void SetItemHeight(int pixels);
    void SetItemHeightInLines(int lines);
    int GetItemHeight() const;
    float GetItemHeightInLines() const { return m_fHeightInLines; }
    virtual BOOL LoadColumns(const wchar_t* section, const wchar_t* key);
    virtual BOOL SaveColumns(const wchar_t* section, const wchar_t* key);
    // Takes final colours: the selection has to be worked out beforehand, as DrawCell does.
    // Passing the item's cells saves a second lookup, and null makes the method fetch them itself.
    // A null dc or a cell without a record draws nothing.
    void DrawSubItem(int item, int sub, CDC* dc, COLORREF textColor, COLORREF background, CRect& rect,
                     XListCtrlCells* cells = nullptr);
    void SendRegisteredMessage(UINT message, int item, int sub, bool send = false);

    // Pixel height of one text line of a row, and the row height in lines;
    // public so that a panel can scroll by whole rows.
    int m_nHeightPerLine;
    float m_fHeightInLines = 1.0f;
    // Zero paints selected rows like the others.
    int m_bHighlightSelection = 1;

protected:
    void OnXButtonClicked(int item, int sub);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int MeasureRow() const override;
    void DrawCell(CDC& dc, int item, int sub, const CRect& rect) override;
    void AfterPaint(CDC& dc) override;
    void OnDestroy() override;
    void OnTimer(std::uintptr_t id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;

private:
    // The cell's record, or null when the item has none for that column.
    XLISTCTRLDATA* cell(int item, int sub) const;
    // The same lookup for a caller that already holds the item's cells. The painters pass on the
    // result of GetListItemData unchecked, so a null set has to be handled here.
    XLISTCTRLDATA* cellOf(XListCtrlCells* cells, int sub) const;
    // One field of a cell; false (or absent) for a cell without a record.
    template <typename T>
    BOOL setField(int item, int sub, T XLISTCTRLDATA::*field, T value, bool repaint);
    template <typename T>
    T getField(int item, int sub, T XLISTCTRLDATA::*field, T absent) const;
    bool makeCells(int item, COLORREF textColor, COLORREF background);
    void freeCells(int item);
    void refreshColors();
    // Lets check boxes and radio buttons share one drawing path. drawBox uses the result without a
    // null test, so the record must hold one of the two.
    CXCheckbox* boxOf(const XLISTCTRLDATA& data) const;
    void checkRadio(int item, int sub, int state, bool repaintGroup);
    void headerBoxFollowsColumn(int sub);

    // Both colours go in and out: the caller fills them with the cell's own, and they change only
    // where the selection shows.
    void getDrawColors(int item, int sub, COLORREF& text, COLORREF& background) const;
    // Returns the width used up at the left of the rectangle, 0 when no image is drawn;
    // DrawSubItem moves the text by that much.
    int drawImage(CDC& dc, const XLISTCTRLDATA& data, const CRect& rect, COLORREF background);
    // Returns the width to take off the right of the rectangle, 0 when the cell has no button.
    int drawButton(CDC& dc, XLISTCTRLDATA& data, const CRect& rect, bool textEmpty);
    void drawText(CDC& dc, int item, int sub, const XLISTCTRLDATA& data, const CRect& rect, COLORREF text);
    void drawBox(CDC& dc, int item, int sub, XLISTCTRLDATA& data, const CRect& rect, COLORREF text);
    void drawProgress(CDC& dc, const XLISTCTRLDATA& data, const CRect& rect, COLORREF text);
    void drawComboTriangle(CDC& dc, const CRect& rect);
    CRect boxRect(int item, int sub, const XLISTCTRLDATA& data) const;

    // Interaction.
    void pressCell(UINT flags, CPoint point);
    bool releaseCell(int item, int sub);
    void openEditor(int item, int sub);
    void acceptEdit();
    void cancelEdit();
    void retireEditor();
    // NMLVDISPINFOW to the parent; a null text for a cancelled edit.
    LRESULT notifyLabelEdit(UINT code, int item, int sub, std::wstring* text);
    void openComboList(int item, int sub);
    void closeComboList(bool take, bool notify);
    void resetHot();
    void raiseTextEntry(bool on);
    void onHeaderCheckbox(int col);
    bool rowEnabled(int item) const;

    CXHeaderCtrl m_HeaderCtrl;
    // Told apart by address: when this is the list's current image list, drawImage paints no cell
    // images from it.
    CImageList m_ButtonImageList;
    int m_nButtonTextHeight = -2;
    bool m_bHeaderIsSubclassed = false;
    int m_bUseEllipsis = 1;
    int m_bListModified = 0;
    DWORD m_dwExtendedStyleX = 0;
    int m_nPadding = 5;
    CString m_strInitialString;
    // Here and in m_hotBox, -1 in both halves stands for no cell, as 0 is a valid item and a valid
    // column.
    std::pair<int, int> m_hotButton{-1, -1};
    std::pair<int, int> m_hotBox{-1, -1};
    CString m_strEmptyMessage;
    COLORREF m_crEmptyMessage = kNoColor;
    int m_bAllowUserInput = 1;
    bool m_bAllowDeselect = false;
    std::pair<int, int> m_lastClicked{-1, -1};
    COLORREF m_crCustomBk = 0;
    COLORREF m_crCustomText = 0;
    // Maps a group number to the positions of its cells. The set keeps a position once even if it
    // is added twice, but it holds indexes and not records, so the entries are right only while
    // the items keep their places.
    std::map<int, std::set<std::pair<int, int>>> m_radioGroups;
    std::unique_ptr<CXEdit> m_pEdit;
    // An editor moved here from m_pEdit stays alive after m_pEdit is emptied or given a new one;
    // it is destroyed when it is removed from this vector or with the list.
    std::vector<std::unique_ptr<CXEdit>> m_retiredEditors;
    // Starts at 0,0, which is also a real cell, so whether an editor is open must be judged from
    // m_pEdit and not from this pair.
    std::pair<int, int> m_editCell{0, 0};
    bool m_bEditCancelled = false;
    bool m_bTextEntrySignalling;
    bool m_bTextEntryRaised = false;
    std::pair<int, int> m_comboCell{0, 0};
    CRect m_rectComboList;
    std::unique_ptr<CXCombo> m_pCombo;
    CFont m_RowFont;
    int m_nComboScrollBarWidth = 0;
    // Has no initial value here and must be set before the first paint. Besides filling the empty
    // list, it tells getDrawColors whether a cell has a background of its own: a cell coloured
    // exactly like the window counts as having none.
    COLORREF m_crWindow;
    COLORREF m_crWindowText;
};
