#pragma once

#include "Zones/CAttrDlgFontColour.h"

// The text zone's properties: border, colours, font and "Show Title".
class CAttrDlgText : public CAttrDlgFontColour {
public:
    explicit CAttrDlgText(CWnd* parent = nullptr);

    // The "Show Title" check.
    int m_titleShown = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
