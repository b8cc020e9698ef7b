#pragma once

#include "platform/gui/CHeaderCtrl.h"
#include "widgets/CXThemeHelper.h"
#include "widgets/XHeaderCtrlData.h"

#include <memory>
#include <vector>

// The header of the extended list: it paints every heading itself (flat, or
// with the visual styles where they can be had), can show a check box in a
// heading and tells the list WM_XHEADERCTRL_CHECKBOX_CLICKED (-1, column)
// when one is clicked, can be several text lines high and colours each
// column's heading text.
class CXHeaderCtrl : public CHeaderCtrl {
public:
    static constexpr COLORREF kNoColor = 0x010101;

    CXHeaderCtrl();
    ~CXHeaderCtrl() override;

    // checkState from the item's image when HDI_IMAGE is in its mask (2, no
    // box, otherwise). 0 for a negative column.
    int InsertItem(int col, HDITEMW* item);
    // Makes room for col (ten entries beyond it) and gives it a box in
    // checkState unless that is 2. Later entries are not moved.
    void InsertColumn(int col, int checkState);
    // Frees col's data; the later columns' data move down. 0 when col is out
    // of range.
    int DeleteColumn(int col);
    int DeleteItem(int col);
    // -1 outside the client area or any heading.
    int ColumnHitTest(CPoint point) const;

    // Column -1 sets the default text colour. 1, or 0 for another negative
    // column.
    int SetItemColor(int col, COLORREF color);
    // -1 when the column takes the default, kNoColor without data.
    COLORREF GetItemColor(int col) const;
    void SetCheck(int col, int state);
    // 2 when the column has no box or is out of range.
    int GetCheck(int col) const;
    // Column -1 is the header-wide flag; 0 for columns out of range.
    int SetAllowUserInput(int col, int allow);
    int GetAllowUserInput(int col) const;
    // 1 spacing, 2 two 16-bit values, 3 border, 4 a stored value; 0 for
    // others, else 1 (and a repaint).
    int ModifyProperty(UINT which, LPARAM value);

    void SetHeightInLines(int lines) { m_nHeightInLines = lines; }
    int GetHeightInLines() const { return m_nHeightInLines; }
    void SetHeightPerLine(int pixels) { m_nHeightPerLine = pixels; }
    int GetHeightPerLine() const { return m_nHeightPerLine; }
    void SetSpacing(int spacing) { m_nSpacing = spacing; }
    int GetSpacing() const { return m_nSpacing; }
    void SetAlignment(UINT format) { m_nFormat = format; }
    UINT GetAlignment() const { return m_nFormat; }
    void SetBkColor(COLORREF color) { m_crBackground = color; }
    COLORREF GetBkColor() const { return m_crBackground; }
    void SetTextColor(COLORREF color) { m_crText = color; }
    COLORREF GetTextColor() const { return m_crText; }
    void SetListCtrl(CWnd* list) { m_pListCtrl = list; }
    void EnableDividerLines(int enable) { m_nDividerLines = enable; }
    int GetDividerLines() const { return m_nDividerLines; }
    // The header's height by the last layout.
    int LaidOutHeight() const { return m_nLaidOutHeight; }

    // Paints heading col; a null item is fetched from the header. The
    // printed lists draw their headings through it too.
    virtual void DrawItem(int col, CDC* dc, COLORREF text, COLORREF background, CRect& rect, HDITEMW* item);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawHeading(CDC& dc, int index, const CRect& rect) override;
    void Layout(HDLAYOUT* layout) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(std::uintptr_t id) override;

private:
    XHEADERCTRLDATA* data(int col) const;
    void grow(int col);
    // col's box when point lies in it.
    CXCheckbox* boxAt(int col, CPoint point) const;
    void mouseLeft();
    void repaintHeading(int col);

    CXThemeHelper m_theme;
    int m_nHotItem = -1;
    CWnd* m_pListCtrl = nullptr;
    UINT m_nFormat = static_cast<UINT>(-1);
    COLORREF m_crText = kNoColor;
    COLORREF m_crBackground;
    int m_bMouseInside = 0;
    int m_nDividerLines = 1;
    int m_nBorder = 0;
    int m_nSpacing = 3;
    int m_nHeightInLines = 1;
    int m_nHeightPerLine;
    int m_property2[2] = {8, 8};
    int m_property4 = 0;
    std::vector<std::unique_ptr<XHEADERCTRLDATA>> m_columns;
    int m_bAllowUserInput = 1;
    int m_nHotCheckbox = -1;
    COLORREF m_colors[4];
    int m_nLaidOutHeight = 0;
};
