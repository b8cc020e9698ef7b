#pragma once

#include "sysutil/XVector3by1.h"

#include <optional>
#include <string>

class CLine;

// The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal, not
// necessarily of unit length.
class CPlane {
public:
    CPlane();
    CPlane(double a, double b, double c, double d);
    CPlane(const XVector3by1& p1, const XVector3by1& p2, const XVector3by1& p3);
    CPlane(const CPlane& other);

    CPlane& operator=(const CPlane& other);
    bool operator==(const CPlane& other) const;
    bool operator!=(const CPlane& other) const;

    void SetPoints(const XVector3by1& p1, const XVector3by1& p2, const XVector3by1& p3);
    void Reset();
    bool isValid() const;
    XVector3by1 normal() const;
    XVector3by1 unitNormal() const;
    double SignedDistanceToPoint(const XVector3by1& p) const;
    XVector3by1 ProjectPoint(const XVector3by1& p) const;
    double AngleInRadian(const CLine& line) const;
    std::optional<XVector3by1> Intersect(const CLine& line) const;

    std::wstring toString() const;

    double a;
    double b;
    double c;
    double d;
};
