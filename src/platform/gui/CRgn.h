#pragma once

#include "platform/WinGeometry.h"
#include "platform/gui/GdiTypes.h"

#include <QRegion>

#include <cstdint>
#include <vector>

class CDC;

// How CombineRgn joins two regions; only the union is built.
inline constexpr int RGN_OR = 2;
// What CombineRgn answers: the kind of region made, or RGN_ERROR.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// A region of whole pixels. Made from a path, it covers the pixels a filled
// polygon covers under the even-odd rule, right and bottom edges excluded:
// the square (0, 0), (10, 0), (10, 10), (0, 10) covers 10 by 10 pixels.
class CRgn {
public:
    // The closed path of the device context; false when it holds no area.
    BOOL CreateFromPath(CDC* dc);
    // Every figure of the points, closed.
    BOOL CreatePolygonRgn(const POINT* points, int count);
    // The pixels from (left, top) up to but not including (right, bottom);
    // swapped corners are put in order.
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    // This region becomes the union of the two (either may be this one);
    // any other mode answers RGN_ERROR and changes nothing.
    int CombineRgn(const CRgn* first, const CRgn* second, int mode);

    // How many pixels the two makers above would cover, counted without
    // building the region: far cheaper for outlines of many points.
    static std::int64_t CountPathPixels(CDC* dc);
    static std::int64_t CountPolygonPixels(const POINT* points, int count);

    bool IsEmpty() const { return m_region.isEmpty(); }
    // The region as non-overlapping rectangles, right and bottom exclusive.
    std::vector<RECT> GetRects() const;
    bool Contains(int x, int y) const { return m_region.contains(QPoint(x, y)); }
    BOOL PtInRegion(int x, int y) const { return Contains(x, y); }
    BOOL PtInRegion(POINT point) const { return Contains(point.x, point.y); }
    const QRegion& region() const { return m_region; }

private:
    QRegion m_region;
};
