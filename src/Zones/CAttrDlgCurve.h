/*
 * Keeps the three pickers as public members, which live as long as the dialog object, not its
 * window.
 */
#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The curve zone's colours.
class CAttrDlgCurve : public CAttrDlg {
public:
    explicit CAttrDlgCurve(CWnd* parent = nullptr);

    CColourPicker m_backPicker;
    CColourPicker m_borderPicker;
    CColourPicker m_linePicker;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
