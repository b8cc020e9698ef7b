#pragma once

#include "platform/CRect.h"
#include "platform/CString.h"
#include "platform/gui/CWnd.h"

class CColourPicker;
class CDC;

// The drop-down grid of the colour picker: 40 named colours in 8 columns,
// the automatic box (index -3) above them and the more-colours box (-2)
// below when their labels are given. It holds the mouse while it is open
// and reports to the picker; it owns itself and goes when it closes.
class CColourPopup : public CWnd {
public:
    static constexpr int kCount = 40;
    static constexpr int kColumns = 8;
    static constexpr int kCustomBox = -2;
    static constexpr int kDefaultBox = -3;
    static constexpr int kNone = -1;

    // The palette's colour and name of a cell.
    static COLORREF PaletteColour(int index);
    static const wchar_t* PaletteName(int index);

    // Opens a popup with its top left at the screen point; null when no
    // window could be made.
    static CColourPopup* Open(CPoint topLeft, COLORREF colour, CColourPicker* picker, const CString& defaultText,
                              const CString& customText);

    int GetHot() const { return m_hot; }
    int GetChosen() const { return m_chosen; }
    // Client coordinates of an item: a cell or one of the two boxes.
    CRect ItemRect(int index) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnKillFocus(CWnd* newWindow) override;
    void PostNcDestroy() override;

private:
    CColourPopup(COLORREF colour, CColourPicker* picker, const CString& defaultText, const CString& customText);

    bool create(CPoint topLeft);
    bool makeWindow(CPoint topLeft);
    void layout(CPoint topLeft);
    int findChosen() const;
    void highlight(int index);
    void drawItem(CDC& dc, int index);
    int keyTarget(UINT key) const;
    void end(UINT message);

    int m_rows = 5;
    int m_boxSize = 18;
    int m_margin = 2;
    int m_hot = kNone;
    int m_chosen = kNone;
    CString m_defaultText;
    CString m_customText;
    CRect m_customRect;
    CRect m_defaultRect;
    CRect m_windowRect;
    COLORREF m_initialColour;
    COLORREF m_selectedColour;
    CColourPicker* m_picker;
    bool m_ended = false;
    bool m_deactivated = false;
    bool m_creating = false;
};
