#pragma once

#include "platform/gui/CBrush.h"
#include "platform/gui/CButton.h"

// A push button of the report pages, drawn in the page's colour with a
// two-pixel border and light centred text. The page makes it owner-drawn;
// it draws when its parent hands WM_DRAWITEM back to it. GUI thread.
class CColoredButton : public CButton {
public:
    explicit CColoredButton(COLORREF colour);

    COLORREF GetColour() const { return m_colour; }

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void OnDestroy() override;

private:
    CBrush m_hollowBrush;
    CBrush m_colourBrush;
    COLORREF m_colour;
};
