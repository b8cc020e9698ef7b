/*
 * Works out how a needle lies to the image plane and where its axis or a segment meets a
 * rectangle, and converts millimetres to pixels. The functions keep no state and depend only on
 * their arguments. Angles are in radians and turn counter-clockwise on screen, while pixel y grows
 * downwards, hence the minus signs on the tangent and the sine.
 */
#include "Zones/GpsNeedleGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

bool GpsNeedleGeometry::IsInPlane(double a)
{
    // Angles near 0 and near pi both count, since the needle may lie along the plane in either
    // direction. The limit 0.1570795 is 9 degrees and 2.9845105 is 171 degrees. NaN fails every
    // comparison and gives false.
    return std::fabs(a) < 0.1570795 || (a > 2.9845105 && a <= 3.142) || (a < -2.9845105 && a >= -3.1415);
}

bool GpsNeedleGeometry::IsNearPlane(double a)
{
    return std::fabs(a) < 0.5236 || (a > 2.62 && a <= 3.142) || (a >= -3.142 && a < -2.62);
}

bool GpsNeedleGeometry::Crossings(CPoint tip, double angle, const CRect& rect, CPoint& from, CPoint& to)
{
    // Must come before the cast below, because converting NaN or infinity to an int is undefined.
    if (!std::isfinite(angle))
        return false;
    const int degrees = static_cast<int>(angle * 180 / std::numbers::pi);
    // A vertical axis has no usable slope, so it is handled by its x alone.
    if (degrees == 90 || degrees == -90) {
        // Pointing up at +90 degrees: it comes from below.
        const CPoint top(tip.x, rect.top);
        const CPoint bottom(tip.x, rect.bottom);
        if (tip.x < rect.left || tip.x > rect.right)
            return false;
        from = degrees == 90 ? bottom : top;
        to = degrees == 90 ? top : bottom;
        return true;
    }
    // y grows downwards: y = -tan(angle) x + c through the tip.
    const double slope = -std::tan(angle);
    // Example: tip (100, 50) at 45 degrees in a rectangle 200 wide and 100 high from (0, 0) gives
    // slope -1 and c 150. The left and right sides are missed; the top is hit at (150, 0) and the
    // bottom at (50, 100).
    const double c = tip.y - slope * tip.x;
    std::vector<std::pair<double, double>> hits;
    auto add = [&](double x, double y) {
        if (x < rect.left - 0.5 || x > rect.right + 0.5 || y < rect.top - 0.5 || y > rect.bottom + 0.5)
            return;
        // An axis through a corner meets two sides at one point, which must count once. An axis
        // that only touches a corner thus ends with a single hit and is rejected.
        for (const auto& h : hits)
            if (std::fabs(h.first - x) < 0.5 && std::fabs(h.second - y) < 0.5)
                return;
        hits.emplace_back(x, y);
    };
    add(rect.left, slope * rect.left + c);
    add(rect.right, slope * rect.right + c);
    // A horizontal axis never crosses the top or bottom side, and the divisions need a slope other
    // than 0.
    if (std::fabs(slope) > 1e-12) {
        add((rect.top - c) / slope, rect.top);
        add((rect.bottom - c) / slope, rect.bottom);
    }
    if (hits.size() < 2)
        return false;
    // Ordered along the needle's direction.
    const double dx = std::cos(angle);
    const double dy = -std::sin(angle);
    // The projection on the direction is smaller where the needle comes from. In the 45 degree
    // example (50, 100) gives about -35 and (150, 0) about 106, so the result runs from bottom to
    // top.
    auto along = [&](const std::pair<double, double>& h) { return h.first * dx + h.second * dy; };
    auto first = hits[0];
    auto second = hits[1];
    if (along(first) > along(second))
        std::swap(first, second);
    from = CPoint(static_cast<int>(std::lround(first.first)), static_cast<int>(std::lround(first.second)));
    to = CPoint(static_cast<int>(std::lround(second.first)), static_cast<int>(std::lround(second.second)));
    return true;
}

CPoint GpsNeedleGeometry::PixelOfMm(double lateral, double depth, const UPoint& origin, const UPoint& microns)
{
    // A reading the tracker could not resolve stays at the origin.
    if (microns.x == 0 || microns.y == 0 || !std::isfinite(lateral) || !std::isfinite(depth))
        return CPoint(origin.x, origin.y);
    // microns is the size of a pixel: 5 mm at 100 microns per pixel is 50 pixels from the origin.
    return CPoint(static_cast<int>(lateral * 1000 / microns.x + origin.x),
                  static_cast<int>(depth * 1000 / microns.y + origin.y));
}

CPoint GpsNeedleGeometry::Flipped(CPoint point, const CRect& rect, int flip)
{
    // The bits are independent, so 3 mirrors both ways. In a rectangle from 0 to 200, x 30 becomes
    // 170, and a second flip restores it.
    if (flip & 1)
        point.x = rect.left + rect.right - point.x;
    if (flip & 2)
        point.y = rect.top + rect.bottom - point.y;
    return point;
}

bool GpsNeedleGeometry::ClipSegment(CPoint& a, CPoint& b, const CRect& rect)
{
    // Liang-Barsky over the closed rectangle.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x - rect.left), static_cast<double>(rect.right - a.x),
                         static_cast<double>(a.y - rect.top), static_cast<double>(rect.bottom - a.y)};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside, or the side sets no
        // limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters across this side and raises the start; a positive one leaves and
        // lowers the end. From (-50, 50) to (150, 50) in a 100 by 100 rectangle at (0, 0), t0
        // becomes 0.25 and t1 0.75, giving (0, 50) and (100, 50).
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are computed from the original start, which the next line overwrites.
    const CPoint start = a;
    a = CPoint(static_cast<int>(std::lround(start.x + t0 * dx)), static_cast<int>(std::lround(start.y + t0 * dy)));
    b = CPoint(static_cast<int>(std::lround(start.x + t1 * dx)), static_cast<int>(std::lround(start.y + t1 * dy)));
    return true;
}
