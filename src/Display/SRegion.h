#pragma once

#include "foundation/CValue.h"
#include "platform/CString.h"
#include "platform/CRect.h"

// One measurement region of a display: where it lies on the display and
// the physical size of one of its pixels.
struct SRegion {
    int displayType = 0;
    int imagingMode = -1;
    CString name;
    CRect pixelRect;
    CValue deltaX;
    CValue deltaY;
    // Display kinds mark their further regions with it.
    int flag = 0;
};
