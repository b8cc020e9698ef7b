#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The time-gain curve's colour and how long it stays before it hides.
class CAttrDlgGain : public CAttrDlg {
public:
    static constexpr int kMaxHideTimeout = 20;

    explicit CAttrDlgGain(CWnd* parent = nullptr);

    CColourPicker m_curvePicker;
    // Seconds, 0 to 20.
    int m_hideTimeout = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
