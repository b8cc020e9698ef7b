#pragma once

#include "platform/gui/GdiTypes.h"
#include "widgets/CXCheckbox.h"

#include <memory>

// What the extended header keeps for one column: its heading check box
// (none when null), its text colour (-1: the header's) and whether presses
// on its heading are taken.
struct XHEADERCTRLDATA {
    virtual ~XHEADERCTRLDATA() = default;

    std::unique_ptr<CXCheckbox> pCheckbox;
    COLORREF crText = static_cast<COLORREF>(-1);
    int bAllowUserInput = 1;
};
