#pragma once

#include "commonui/CToolTipProvider.h"
#include "platform/gui/CPropertyPage.h"
#include "widgets/CResizer.h"

// A property page with translated control texts, a resizer and an
// optional solid background that a CCustomPropertySheet can hand down.
class CCustomPropertyPage : public CPropertyPage, public CToolTipProvider {
public:
    explicit CCustomPropertyPage(UINT templateId);
    CCustomPropertyPage();

    void SetBkColor(COLORREF colour);
    BOOL OnInitDialog() override;

    CResizer m_resizer;
    int m_useBkColor = 0;
    COLORREF m_bkColor;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    // The page draws nothing over its background.
    void OnPaint() override {}
};
