#pragma once

#include "sysutil/XVector3by1.h"

#include <optional>
#include <string>

class CPlane;

// The line point + t * direction; the direction need not be a unit vector.
class CLine {
public:
    CLine();
    CLine(const XVector3by1& point, const XVector3by1& direction);
    CLine(double px, double py, double pz, double dx, double dy, double dz);
    CLine(const CLine& other);

    CLine& operator=(const CLine& other);
    bool operator==(const CLine& other) const;
    bool operator!=(const CLine& other) const;

    void SetPoints(const XVector3by1& p1, const XVector3by1& p2);
    void SetVectors(const XVector3by1& point, const XVector3by1& direction);
    void Reset();

    // 0 for a line parallel to the plane, pi/2 for one along its normal.
    double AngleInRadian(const CPlane& plane) const;
    // The point where the line crosses the plane; nothing when the line runs
    // parallel to it (or the line or the plane is degenerate).
    std::optional<XVector3by1> Intersect(const CPlane& plane) const;

    std::wstring toString() const;

    XVector3by1 point;
    XVector3by1 direction;
};
