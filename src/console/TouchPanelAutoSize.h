#pragma once

#include "console/TouchPanel.h"

// A panel of layout buttons whose grid columns close up around hidden
// buttons: each column holding a visible button is as wide as that button's
// span, empty columns go, and what is left is stretched over the panel's
// width. It lays itself out again whenever one of its buttons is shown or
// hidden.
class CTouchPanelAutoSize : public CTouchPanel {
public:
    CTouchPanelAutoSize() = default;
    ~CTouchPanelAutoSize() override = default;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    // Places every button; a hidden one gets an empty rectangle.
    void LayoutButtons();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
