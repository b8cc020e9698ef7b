#pragma once

#include "Zones/CAttrDlg.h"

#include "widgets/CColourPicker.h"

// The focus zone's colours, distance scale and marker side.
class CAttrDlgFocus : public CAttrDlg {
public:
    explicit CAttrDlgFocus(CWnd* parent = nullptr);

    CColourPicker m_distanceMarkPicker;
    CColourPicker m_focusMarkerPicker;
    int m_dualSided = 0;
    // 0 "0.5 cm grid", 1 "1 cm grid"; -1 for none.
    int m_grid = -1;
    int m_markersRight = 0;
    // Disables "Markers on right side".
    bool m_noMarkerSide = false;
    // Disables the dual-sided scale and both grids.
    bool m_noDistanceScale = false;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
};
