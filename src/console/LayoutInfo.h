#pragma once

#include "platform/CString.h"
#include "platform/WinGeometry.h"

#include <cstdint>

class kvzXMLNode;

// One touch-screen layout as its element in the layout file describes it.
struct LayoutInfo {
    // The reset description.
    LayoutInfo() = default;
    LayoutInfo(const LayoutInfo&) = default;
    LayoutInfo& operator=(const LayoutInfo&) = default;

    // Type 0, no name, black, alpha 200.
    void Reset();
    // The name, the type (-1 when absent) and the BkColor child (black when
    // absent); the alpha stays, no attribute sets it.
    // Nothing is read from an invalid element.
    void Load(const kvzXMLNode& element);

    int type = 0;
    CString name;
    COLORREF bkColor = 0;
    // The opacity the layout fills its background with.
    std::uint8_t alpha = 200;
};
