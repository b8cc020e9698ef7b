#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "sysutil/UPoint.h"

// The needle against the image plane and the zone's rectangle, in zone
// pixels: how the needle lies to the plane, where its axis enters and
// leaves the zone, and millimetres of the image as pixels.
struct GpsNeedleGeometry {
    // From the needle's surface angle (radians).
    static bool IsInPlane(double surfaceAngle);
    static bool IsNearPlane(double surfaceAngle);

    // Where the needle's axis through the tip at the in-plane angle (radians)
    // crosses the rectangle: first on the side it comes from, then on the
    // side it points to. False when the axis misses the rectangle.
    static bool Crossings(CPoint tip, double angleInPlane, const CRect& rect, CPoint& from, CPoint& to);

    // Cuts the segment to the rectangle; false when nothing of it is inside.
    static bool ClipSegment(CPoint& a, CPoint& b, const CRect& rect);
    // A point of the image (lateral, depth in mm) as a zone pixel.
    static CPoint PixelOfMm(double lateral, double depth, const UPoint& origin, const UPoint& microns);
    // The point mirrored in the rectangle by the image flip: bit 0 left-right,
    // bit 1 top-bottom.
    static CPoint Flipped(CPoint point, const CRect& rect, int flip);
};
