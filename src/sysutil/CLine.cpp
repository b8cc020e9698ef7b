#include "sysutil/CLine.h"

#include "sysutil/CPlane.h"

#include <algorithm>
#include <cmath>

CLine::CLine() = default;
CLine::CLine(const XVector3by1& point_, const XVector3by1& direction_) : point(point_), direction(direction_) {}

CLine::CLine(double px, double py, double pz, double dx, double dy, double dz)
    : point(px, py, pz), direction(dx, dy, dz)
{
}

CLine::CLine(const CLine& other) = default;
CLine& CLine::operator=(const CLine& other) = default;

bool CLine::operator==(const CLine& other) const
{
    return point == other.point && direction == other.direction;
}

bool CLine::operator!=(const CLine& other) const { return !(*this == other); }

void CLine::SetPoints(const XVector3by1& p1, const XVector3by1& p2)
{
    point = p1;
    direction = p2 - p1;
}

void CLine::SetVectors(const XVector3by1& point_, const XVector3by1& direction_)
{
    point = point_;
    direction = direction_;
}

void CLine::Reset()
{
    point.zero();
    direction.zero();
}

double CLine::AngleInRadian(const CPlane& plane) const
{
    const XVector3by1 n = plane.normal();
    // Rounding can push the ratio a hair above 1, where asin has no value.
    const double ratio = std::fabs(n.dot(direction)) / (n.norm() * direction.norm());
    return std::asin(std::min(ratio, 1.0));
}

std::optional<XVector3by1> CLine::Intersect(const CPlane& plane) const
{
    // Solved along the plane normal, so any direction that crosses the plane
    // works, not only those with a y component.
    const XVector3by1 n = plane.normal();
    const double along = n.dot(direction);
    const double scale = n.norm() * direction.norm();
    if (!(std::fabs(along) >= XVector3by1::kTolerance * scale) || scale == 0.0)
        return std::nullopt;
    const double t = -(n.dot(point) + plane.d) / along;
    return XVector3by1(point.x + t * direction.x, point.y + t * direction.y, point.z + t * direction.z);
}

std::wstring CLine::toString() const
{
    return point.toString() + direction.toString();
}
