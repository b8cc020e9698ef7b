#pragma once

#include "widgets/CTabCtrlWithDisable.h"

#include <cstdint>

// Tabs disabled by a bit mask: bit (i mod 32) set disables tab i.
class CDisabledTabCtrl : public CTabCtrlWithDisable {
public:
    BOOL IsTabEnabled(int tab) override;
    // Redraws the tabs when the mask changed.
    void SetMask(UINT mask);

    std::uint32_t m_mask = 0;
};
