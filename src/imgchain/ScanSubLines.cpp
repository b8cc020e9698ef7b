/*
 * Lays out the sub-lines once in the constructor, then map() walks the output pixels and finds the
 * two sub-lines around each one. For every pixel, takes() has to accept it before bisect() runs,
 * because the search relies on the signs takes() has tested at both ends. place() turns the result
 * into a base line, a weight and a sample position for the ScanTableBuilder. The geometry is held
 * by reference, so it must outlive this object.
 */
#include "imgchain/ScanSubLines.h"

#include "imgchain/ScanGeometry.h"
#include "imgchain/ScanTableBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int subLinesPerLine = 16;
}

ScanSubLines::ScanSubLines(const ScanGeometry& g) : m_geometry(g)
{
    int left = g.rectLD.left, right = g.rectLD.right;
    double density = g.lineDensity;
    if (g.rfInterpolation != 0) {
        left *= 2;
        right *= 2;
        density *= 2;
    }
    const int count = (right - left) * subLinesPerLine + 1;
    const double effective = (g.elements - 2.0 * g.transmitOffset - 1.0) * g.pitch;
    const double centre = (density - 1.0) / 2.0;
    const double halfExtension = g.extension / 2.0;
    const double R = g.radius;
    auto clampSteer = [&](double a) { return ScanGeometry::limitSteer(a, g.maxSteer); };

    m_sampleOffset = g.shift - g.rectLD.top + (g.shape == ScanShape::Convex ? g.rfInterpolation - 1 : 0);
    // An inverted rectangle makes count negative, which would turn into a huge unsigned size here.
    m_lines.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        const double u = left + double(i) / subLinesPerLine;
        double x = 0, y = 0, a = 0;
        if (g.shape == ScanShape::Convex) {
            const double phi = effective / (2.0 * R) - u * (effective / R) / (density - 1.0);
            x = -R * std::sin(phi);
            y = R * std::cos(phi);
            a = clampSteer((centre - u) * halfExtension / centre + g.steer) + phi;
        } else if (g.shape == ScanShape::Concave) {
            const double span = (right - left + 1) * (effective / R) / density;
            const double phi = span / 2.0 - u * span / (density - 1.0);
            x = -R * std::sin(phi);
            y = -R * std::cos(phi);
            a = clampSteer((centre - u) * halfExtension / (count - 1) / 2.0);
        } else {
            x = u * effective / (density - 1.0) - effective / 2.0;
            a = clampSteer((centre - u) * halfExtension / centre + g.steer);
        }
        m_lines.push_back(SubLine{x, y, std::cos(a), std::sin(a)});
    }
}

double ScanSubLines::side(int index, double X, double Y) const
{
    // Projects onto (cos a, sin a), the unit normal of the beam, hence a signed distance.
    const SubLine& line = m_lines[index];
    return (X - line.x) * line.cosA + (Y - line.y) * line.sinA;
}

bool ScanSubLines::takes(double X, double Y) const
{
    const int last = int(m_lines.size()) - subLinesPerLine;
    return last > subLinesPerLine && side(subLinesPerLine, X, Y) >= 0.0 && side(last, X, Y) < 0.0;
}

int ScanSubLines::bisect(double X, double Y) const
{
    int lo = subLinesPerLine;
    int hi = int(m_lines.size()) - subLinesPerLine;
    // Keeps side(lo) >= 0 and side(hi) < 0, so lo + 1 is a valid index at the end.
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (side(mid, X, Y) < 0.0)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

void ScanSubLines::place(ScanTableBuilder& builder, int column, int row, double X, double Y) const
{
    if (!takes(X, Y))
        return;
    const int j = bisect(X, Y);
    const double before = std::abs(side(j, X, Y));
    const double after = std::abs(side(j + 1, X, Y));
    const double sixteenths = before + after > 0.0 ? subLinesPerLine * before / (before + after) : 0.0;
    // In 256ths of a line, one short so that a full line stays below the
    // next; a pixel on a line keeps weight 0 rather than wrapping round.
    const int weight = std::max(0, subLinesPerLine * (j % subLinesPerLine) + int(sixteenths) - 1);
    const SubLine& line = m_lines[j];
    const double distance = std::hypot(X - line.x, Y - line.y);
    builder.addSplit(column, row, j / subLinesPerLine, weight,
                     distance / m_geometry.sampleSize + m_sampleOffset);
}

void ScanSubLines::map(ScanTableBuilder& builder) const
{
    const ScanGeometry& g = m_geometry;
    const double R = g.radius;
    const int firstRow = g.shape == ScanShape::Linear ? std::max(g.originY, 0) : 0;
    // Rows outside, columns inside: the builder can only join runs in this order.
    for (int row = firstRow; row < g.height; ++row) {
        const double Y = g.y(row);
        for (int column = 0; column < g.width; ++column) {
            const double X = g.x(column);
            const double rho = std::hypot(X, Y);
            if ((g.shape == ScanShape::Convex && rho < R) || (g.shape == ScanShape::Concave && rho > R))
                continue;
            place(builder, column, row, X, Y);
        }
    }
}
