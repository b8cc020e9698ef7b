#pragma once

#include "platform/WinGeometry.h"
#include "platform/gui/GdiTypes.h"

#include <QRegion>

#include <cstdint>
#include <vector>

class CDC;

// A region of whole pixels. Made from a path, it covers the pixels a filled
// polygon covers under the even-odd rule, right and bottom edges excluded:
// the square (0, 0), (10, 0), (10, 10), (0, 10) covers 10 by 10 pixels.
class CRgn {
public:
    // The closed path of the device context; false when it holds no area.
    BOOL CreateFromPath(CDC* dc);
    // Every figure of the points, closed.
    BOOL CreatePolygonRgn(const POINT* points, int count);

    // How many pixels the two makers above would cover, counted without
    // building the region: far cheaper for outlines of many points.
    static std::int64_t CountPathPixels(CDC* dc);
    static std::int64_t CountPolygonPixels(const POINT* points, int count);

    bool IsEmpty() const { return m_region.isEmpty(); }
    // The region as non-overlapping rectangles, right and bottom exclusive.
    std::vector<RECT> GetRects() const;

private:
    QRegion m_region;
};
