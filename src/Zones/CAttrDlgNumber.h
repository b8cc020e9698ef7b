#pragma once

#include "Zones/CAttrDlgFontColour.h"

// The number zone's properties: border, colours, font and the format.
class CAttrDlgNumber : public CAttrDlgFontColour {
public:
    explicit CAttrDlgNumber(CWnd* parent = nullptr);

    // 0 "Number", 1 "Name, Number", 2 "Name, Number, Unit", 3 "Name, L/M/H";
    // -1 for none.
    int m_format = -1;
    CComboBox m_formats;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
