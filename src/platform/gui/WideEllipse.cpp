#include "platform/gui/WideEllipse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using Wide = __int128;

// An axis-aligned ellipse in doubled pixel coordinates (so that centres and
// radii of any box are whole numbers): pixel x lies 2x - centre2 from the
// centre. Tests are exact in integers.
struct DoubledEllipse {
    std::int64_t radiusX;
    std::int64_t radiusY;

    bool empty() const { return radiusX <= 0 || radiusY <= 0; }
    bool contains(std::int64_t dx, std::int64_t dy) const
    {
        const Wide rx = radiusX;
        const Wide ry = radiusY;
        return Wide{dx} * dx * ry * ry + Wide{dy} * dy * rx * rx < rx * rx * ry * ry;
    }
    // The largest offset of the row's parity (dx even or odd as first) that
    // lies inside at dy; negative when none does.
    std::int64_t reach(std::int64_t first, std::int64_t dy) const
    {
        if (empty() || !contains(first, dy))
            return -1;
        const double q = 1.0 - static_cast<double>(dy) * static_cast<double>(dy) /
                                   (static_cast<double>(radiusY) * static_cast<double>(radiusY));
        std::int64_t dx = first + 2 * static_cast<std::int64_t>(
                                          std::max(0.0, (static_cast<double>(radiusX) * std::sqrt(std::max(q, 0.0)) -
                                                         static_cast<double>(first)) /
                                                            2.0));
        while (dx > first && !contains(dx, dy))
            dx -= 2;
        while (contains(dx + 2, dy))
            dx += 2;
        return dx;
    }
};

} // namespace

std::vector<WideEllipseRow> wideEllipseRows(const RECT& box, int penWidth, int firstRow, int endRow)
{
    const std::int64_t left = std::min(box.left, box.right);
    const std::int64_t right = std::max(box.left, box.right);
    const std::int64_t top = std::min(box.top, box.bottom);
    const std::int64_t bottom = std::max(box.top, box.bottom);
    std::vector<WideEllipseRow> rows;
    if (right <= left || bottom <= top)
        return rows;
    const std::int64_t width = std::max(penWidth, 1);
    // Twice the centre and the outline's radii; the pen reaches width / 2
    // (width in doubled units) to either side of the outline.
    const std::int64_t centreX2 = left + right - 1;
    const std::int64_t centreY2 = top + bottom - 1;
    const std::int64_t outlineX2 = right - left - 1;
    const std::int64_t outlineY2 = bottom - top - 1;
    const DoubledEllipse outer{outlineX2 + width, outlineY2 + width};
    const DoubledEllipse inner{outlineX2 - width, outlineY2 - width};
    // Pixel centres lie at odd doubled offsets when the box's width is even.
    const std::int64_t firstX = outlineX2 % 2;

    const std::int64_t reachY = (outer.radiusY + 1) / 2 + 1;
    const std::int64_t from = std::max<std::int64_t>((centreY2 / 2) - reachY, firstRow);
    const std::int64_t to = std::min<std::int64_t>((centreY2 + 1) / 2 + reachY + 1, endRow);
    for (std::int64_t y = from; y < to; ++y) {
        const std::int64_t dy = 2 * y - centreY2;
        const std::int64_t outerReach = outer.reach(firstX, dy);
        if (outerReach < 0)
            continue;
        const std::int64_t innerReach = inner.reach(firstX, dy);
        const auto at = [&](std::int64_t dx) { return static_cast<int>((centreX2 + dx) / 2); };
        WideEllipseRow row{static_cast<int>(y), at(-outerReach), at(outerReach) + 1, 0, 0};
        if (innerReach >= 0) {
            row.innerLeft = at(-innerReach);
            row.innerRight = at(innerReach) + 1;
        } else {
            row.innerLeft = row.innerRight = row.outerLeft;
        }
        rows.push_back(row);
    }
    return rows;
}
