/*
 * Implements three-component vector arithmetic with one absolute tolerance, kTolerance, deciding
 * what counts as zero. Scaling, division and matrix products snap their results to exact zeros,
 * while addition, subtraction and the cross product keep the raw values. Degenerate input, such as
 * normalising a zero vector, mostly gives the zero vector instead of an error, so callers that
 * care must test for it.
 */
#include "sysutil/XVector3by1.h"

#include "sysutil/GeometryText.h"
#include "sysutil/XMatrix3by3.h"

#include <cmath>

namespace {

constexpr double kVectorDegreesToRadians = 0.017453292519943295;

}  // namespace

double XVector3by1::snap(double value)
{
    // The bound is strict and the sign is lost: -1e-13 becomes 0.0, while 1e-12 itself stays. NaN
    // passes through unchanged.
    return nearZero(value) ? 0.0 : value;
}

bool XVector3by1::nearZero(double value)
{
    return std::fabs(value) < kTolerance;
}

XVector3by1::XVector3by1() : x(0), y(0), z(0) {}
XVector3by1::XVector3by1(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

// Azimuth turns from x towards y and elevation rises towards z: r = 2, azimuth 90, elevation 0
// gives about (0, 2, 0). The results are not snapped. The unused fourth value only tells this
// overload from the Cartesian one.
XVector3by1::XVector3by1(double r, double azimuth, double elevation, double /*fourth*/)
{
    const double az = azimuth * kVectorDegreesToRadians;
    const double el = elevation * kVectorDegreesToRadians;
    x = r * std::cos(el) * std::cos(az);
    y = r * std::cos(el) * std::sin(az);
    z = r * std::sin(el);
}

XVector3by1::XVector3by1(const XVector3by1& other) = default;
XVector3by1& XVector3by1::operator=(const XVector3by1& other) = default;

bool XVector3by1::operator==(const XVector3by1& other) const
{
    return nearZero(x - other.x) && nearZero(y - other.y) && nearZero(z - other.z);
}

bool XVector3by1::operator!=(const XVector3by1& other) const { return !(*this == other); }

bool XVector3by1::operator==(double value) const
{
    // Compares each component with the value, not the length: (1, 1, 1) equals 1.
    return *this == XVector3by1(value, value, value);
}

bool XVector3by1::operator!=(double value) const { return !(*this == value); }

double XVector3by1::operator[](int i) const
{
    switch (i) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return 0.0;
    }
}

double XVector3by1::operator()(int i) const { return (*this)[i]; }

XVector3by1 XVector3by1::operator+(const XVector3by1& other) const
{
    return XVector3by1(x + other.x, y + other.y, z + other.z);
}

XVector3by1 XVector3by1::operator-(const XVector3by1& other) const
{
    return XVector3by1(x - other.x, y - other.y, z - other.z);
}

XVector3by1& XVector3by1::operator+=(const XVector3by1& other) { return *this = *this + other; }
XVector3by1& XVector3by1::operator-=(const XVector3by1& other) { return *this = *this - other; }

XVector3by1 XVector3by1::operator*(double factor) const
{
    return XVector3by1(snap(x * factor), snap(y * factor), snap(z * factor));
}

XVector3by1& XVector3by1::operator*=(double factor) { return *this = *this * factor; }

XVector3by1 XVector3by1::operator/(double divisor) const
{
    if (nearZero(divisor))
        return XVector3by1();
    return XVector3by1(snap(x / divisor), snap(y / divisor), snap(z / divisor));
}

XVector3by1& XVector3by1::operator/=(double divisor)
{
    // Unlike operator/, which returns the zero vector for a near-zero divisor, the in-place form
    // leaves the vector as it was.
    if (nearZero(divisor))
        return *this;
    return *this = *this / divisor;
}

XVector3by1 XVector3by1::operator*(const XMatrix3by3& m) const
{
    XVector3by1 result;
    // Component j is the dot product with column j of the matrix, so for a rotation this applies
    // the inverse of what transform does.
    for (int j = 0; j < 3; ++j)
        result.set(j, snap(x * m(0, j) + y * m(1, j) + z * m(2, j)));
    return result;
}

XVector3by1& XVector3by1::operator*=(const XMatrix3by3& matrix) { return *this = *this * matrix; }

XVector3by1 XVector3by1::transform(const XMatrix3by3& matrix) const { return matrix * *this; }

double XVector3by1::dot(const XVector3by1& o) const { return x * o.x + y * o.y + z * o.z; }

XVector3by1 XVector3by1::cross(const XVector3by1& o) const
{
    return XVector3by1(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
}

double XVector3by1::norm2() const { return x * x + y * y + z * z; }
double XVector3by1::norm() const { return std::sqrt(norm2()); }

XVector3by1 XVector3by1::normalize() const
{
    const double length = norm();
    if (length < kTolerance)
        return XVector3by1();
    return *this / length;
}

XVector3by1 XVector3by1::orthonormalize(const XVector3by1& w) const
{
    const double b = norm2();
    const double c = w.norm2();
    const double d = dot(w);
    if (nearZero(b))
        return XVector3by1();
    // c - d * d / b is the squared length of the part of w across this vector. For (2, 0, 0) and w
    // = (3, 4, 0), b = 4, c = 25 and d = 6, so g = 4 and the result is (0, 1, 0). Rounding can
    // push the difference below zero when the two are nearly parallel, and the root is then NaN.
    const double g = std::sqrt(c - d * d / b);
    XVector3by1 result = (w - *this * (d / b)) / g;
    // A NaN or a residue along this vector means w had no part across it.
    if (!nearZero(result.dot(*this)))
        result.zero();
    return result;
}

bool XVector3by1::parallel(const XVector3by1& other) const
{
    // Opposite directions count as parallel because of the absolute value. A zero vector
    // normalises to zero, so it is parallel to nothing, itself included.
    return nearZero(std::fabs(normalize().dot(other.normalize())) - 1.0);
}

double XVector3by1::Distance(const XVector3by1& other) const { return (*this - other).norm(); }

void XVector3by1::set(int i, double value)
{
    switch (i) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: break;
    }
}

void XVector3by1::set(double x_, double y_, double z_)
{
    x = x_;
    y = y_;
    z = z_;
}

void XVector3by1::zero() { set(0.0, 0.0, 0.0); }

std::wstring XVector3by1::toString() const
{
    return L"(" + GeometryText::fixed2({x, y, z}) + L")";
}
