#pragma once

#include "sysutil/UPoint.h"

// The two corners of a rectangle tool.
class RectGeometry {
public:
    void SetCorners(const UPoint& first, const UPoint& second)
    {
        m_first = first;
        m_second = second;
    }
    // Nothing is derived from the corners.
    void Calculate() {}

    UPoint m_first;
    UPoint m_second;
};
