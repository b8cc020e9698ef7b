/*
 * Holds the two pickers as public members, so they stay reachable after DoModal returns and the
 * window is gone.
 */
#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The button zone's colours.
class CAttrDlgButton : public CAttrDlg {
public:
    explicit CAttrDlgButton(CWnd* parent = nullptr);

    CColourPicker m_backPicker;
    CColourPicker m_textPicker;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
