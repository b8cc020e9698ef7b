#pragma once

#include "Zones/CAttrDlg.h"

// The M-mode scale's distance and time steps.
class CAttrDlgMScale : public CAttrDlg {
public:
    explicit CAttrDlgMScale(CWnd* parent = nullptr);

    // 0 "0.5 cm", 1 "1 cm"; -1 for none.
    int m_distanceScale = -1;
    // 0 "0.1 s", 1 "0.5 s", 2 "1 s"; -1 for none.
    int m_timeScale = -1;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
