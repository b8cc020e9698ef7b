/*
 * Sorts points by angle around a centre, using an insertion into an ordered list whose cost grows
 * with the square of the point count.
 */
#include "Measurements/FollicleBoundaryOrder.h"

#include <cmath>
#include <utility>

double FollicleBoundaryOrder::angleOf(double dx, double dy)
{
    constexpr double pi = 3.14159265358979323846;
    // atan covers only half a turn, so the other quadrants are shifted: (1, -1) gives 7/4 pi and
    // (-1, 0) gives pi.
    if (dx > 0.0)
        return dy >= 0.0 ? std::atan(dy / dx) : std::atan(dy / dx) + 2.0 * pi;
    if (dx < 0.0)
        return std::atan(dy / dx) + pi;
    if (dy > 0.0)
        return pi / 2.0;
    if (dy < 0.0)
        return 4.71238898038469;
    return 0.0;
}

void FollicleBoundaryOrder::SortXYInAngleSequence(const std::vector<UPoint>& points, const UPoint& centre,
                                                  std::vector<UPoint>& out)
{
    std::vector<std::pair<double, UPoint>> ordered;
    ordered.reserve(points.size());
    for (const UPoint& point : points) {
        const double angle = angleOf(double(point.x) - double(centre.x), double(point.y) - double(centre.y));
        // Before the first entry whose angle is not smaller.
        auto at = ordered.begin();
        while (at != ordered.end() && at->first < angle)
            ++at;
        ordered.insert(at, {angle, point});
    }
    // Cleared only after all points are read, so out may be the same vector as points.
    out.clear();
    out.reserve(ordered.size());
    for (const auto& entry : ordered)
        out.push_back(entry.second);
}
