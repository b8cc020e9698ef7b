#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The spectrum scale's trace colour; its template's scale buttons are not read.
class CAttrDlgDopScale : public CAttrDlg {
public:
    explicit CAttrDlgDopScale(CWnd* parent = nullptr);

    CColourPicker m_tracePicker;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
