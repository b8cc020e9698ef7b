#include "sysutil/CPlane.h"

#include "sysutil/CLine.h"
#include "sysutil/GeometryText.h"

CPlane::CPlane() : a(0), b(0), c(0), d(0) {}
CPlane::CPlane(double a_, double b_, double c_, double d_) : a(a_), b(b_), c(c_), d(d_) {}

CPlane::CPlane(const XVector3by1& p1, const XVector3by1& p2, const XVector3by1& p3) : CPlane()
{
    SetPoints(p1, p2, p3);
}

CPlane::CPlane(const CPlane& other) = default;
CPlane& CPlane::operator=(const CPlane& other) = default;

bool CPlane::operator==(const CPlane& other) const
{
    return XVector3by1::nearZero(a - other.a) && XVector3by1::nearZero(b - other.b) &&
           XVector3by1::nearZero(c - other.c) && XVector3by1::nearZero(d - other.d);
}

bool CPlane::operator!=(const CPlane& other) const { return !(*this == other); }

void CPlane::SetPoints(const XVector3by1& p1, const XVector3by1& p2, const XVector3by1& p3)
{
    const XVector3by1 n = (p2 - p1).cross(p3 - p1);
    a = n.x;
    b = n.y;
    c = n.z;
    d = -n.dot(p1);
}

void CPlane::Reset()
{
    a = b = c = d = 0.0;
}

bool CPlane::isValid() const
{
    return a != 0.0 || b != 0.0 || c != 0.0;
}

XVector3by1 CPlane::normal() const { return XVector3by1(a, b, c); }
XVector3by1 CPlane::unitNormal() const { return normal().normalize(); }

double CPlane::SignedDistanceToPoint(const XVector3by1& p) const
{
    if (!isValid())
        return 0.0;
    const XVector3by1 n = normal();
    return (n.dot(p) + d) / n.norm();
}

XVector3by1 CPlane::ProjectPoint(const XVector3by1& p) const
{
    if (!isValid())
        return p;
    const XVector3by1 n = normal();
    const double k = (n.dot(p) + d) / n.norm2();
    return XVector3by1(XVector3by1::snap(p.x - n.x * k), XVector3by1::snap(p.y - n.y * k),
                       XVector3by1::snap(p.z - n.z * k));
}

double CPlane::AngleInRadian(const CLine& line) const { return line.AngleInRadian(*this); }
std::optional<XVector3by1> CPlane::Intersect(const CLine& line) const { return line.Intersect(*this); }

std::wstring CPlane::toString() const
{
    return L"(" + GeometryText::fixed2({a, b, c, d}) + L")";
}
