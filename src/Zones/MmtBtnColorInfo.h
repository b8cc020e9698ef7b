#pragma once

#include "platform/gui/GdiTypes.h"

// The colours of the measurement control zone's buttons.
struct MmtBtnColorInfo {
    COLORREF innerEdge = 0xE6E6E6;
    COLORREF outerEdge = 0x5A5A5A;
    COLORREF background = 0x828282;
    COLORREF selectedText = 0xADC27E;
    COLORREF text = 0x000000;
    COLORREF selectedBackground = 0x828282;
    COLORREF pushedBackground = 0x828282;
};
