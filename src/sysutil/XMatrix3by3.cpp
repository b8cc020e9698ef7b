/*
 * Implements 3 x 3 matrix arithmetic for rotations and for solving a fixed offset between two
 * poses. The nine values lie row by row, so row r, column c is element 3 * r + c, and the element
 * accessors check both indexes. Products pass through the vector class's snap, which turns tiny
 * rounding residues into exact zeros, and comparisons use the same absolute tolerance. Angles come
 * in as degrees and are converted where the rotation is built.
 */
#include "sysutil/XMatrix3by3.h"

#include "sysutil/GeometryText.h"
#include "sysutil/MathUtil.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesToRadians = 0.017453292519943295;

double snap(double value)
{
    return XVector3by1::snap(value);
}

XMatrix3by3 fromRows(std::array<double, 9> values)
{
    XMatrix3by3 m;
    m.assignByRow(values.data());
    return m;
}

}  // namespace

// A new matrix is all zeros, not the identity, so it has to be filled before it is used as a
// rotation.
XMatrix3by3::XMatrix3by3() : m_values{} {}
XMatrix3by3::XMatrix3by3(const XMatrix3by3& other) = default;

XMatrix3by3::XMatrix3by3(double a, double b, double c) : m_values{}
{
    rotateZYX(a, b, c);
}

XMatrix3by3& XMatrix3by3::operator=(const XMatrix3by3& other) = default;

bool XMatrix3by3::operator==(const XMatrix3by3& other) const
{
    // The tolerance is absolute and applies to each element. A NaN difference is not near zero, so
    // a matrix holding NaN is unequal even to itself.
    for (int i = 0; i < 9; ++i) {
        if (!XVector3by1::nearZero(m_values[i] - other.m_values[i]))
            return false;
    }
    return true;
}

bool XMatrix3by3::operator!=(const XMatrix3by3& other) const { return !(*this == other); }

bool XMatrix3by3::inRange(int i)
{
    return i >= 0 && i <= 2;
}

double XMatrix3by3::operator()(int r, int c) const
{
    // An index outside 0 to 2 reads as 0.0, and set ignores one, so neither can reach past the
    // array.
    return inRange(r) && inRange(c) ? m_values[3 * r + c] : 0.0;
}

XMatrix3by3 XMatrix3by3::operator*(const XMatrix3by3& o) const
{
    // The product is built in a separate matrix because the operands are still being read; this is
    // what lets operator*= pass its own object.
    XMatrix3by3 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.set(r, c, snap((*this)(r, 0) * o(0, c) + (*this)(r, 1) * o(1, c) + (*this)(r, 2) * o(2, c)));
    return result;
}

XVector3by1 XMatrix3by3::operator*(const XVector3by1& v) const
{
    XVector3by1 result;
    for (int r = 0; r < 3; ++r)
        result.set(r, snap((*this)(r, 0) * v.x + (*this)(r, 1) * v.y + (*this)(r, 2) * v.z));
    return result;
}

XMatrix3by3& XMatrix3by3::operator*=(const XMatrix3by3& other) { return *this = *this * other; }

void XMatrix3by3::set(int r, int c, double value)
{
    if (inRange(r) && inRange(c))
        m_values[3 * r + c] = value;
}

void XMatrix3by3::setRow(int i, const XVector3by1& v)
{
    for (int c = 0; c < 3; ++c)
        set(i, c, v[c]);
}

void XMatrix3by3::setCol(int i, const XVector3by1& v)
{
    for (int r = 0; r < 3; ++r)
        set(r, i, v[r]);
}

void XMatrix3by3::assignByRow(const double* values)
{
    for (int i = 0; i < 9; ++i)
        m_values[i] = values[i];
}

void XMatrix3by3::assignByCol(const double* values)
{
    // The input runs down the columns: values[1] is row 1, column 0 and lands in m_values[3].
    // transpose relies on this by feeding in a row-ordered array.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_values[3 * r + c] = values[3 * c + r];
}

XMatrix3by3& XMatrix3by3::identity()
{
    m_values = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return *this;
}

XMatrix3by3& XMatrix3by3::zero()
{
    m_values.fill(0.0);
    return *this;
}

bool XMatrix3by3::isZero() const
{
    for (double value : m_values) {
        if (!XVector3by1::nearZero(value))
            return false;
    }
    return true;
}

XMatrix3by3& XMatrix3by3::invert(bool* inverted)
{
    const bool ok = MathUtil::invert(m_values.data(), 3);
    if (inverted != nullptr)
        *inverted = ok;
    return *this;
}

XMatrix3by3 XMatrix3by3::invert(const XMatrix3by3& matrix)
{
    XMatrix3by3 result(matrix);
    return result.invert();
}

XMatrix3by3 XMatrix3by3::transpose(const XMatrix3by3& matrix)
{
    XMatrix3by3 result;
    result.assignByCol(matrix.m_values.data());
    return result;
}

XMatrix3by3& XMatrix3by3::rotateZYX(double a, double b, double c)
{
    a = a * kPi / 180;
    b = b * kPi / 180;
    c = c * kPi / 180;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cb = std::cos(b), sb = std::sin(b);
    const double cc = std::cos(c), sc = std::sin(c);
    // This is the turn by c about x, then b about y, then a about z, multiplied out for column
    // vectors. With a = 90 and b = c = 0 the rows are (0, -1, 0), (1, 0, 0), (0, 0, 1), so (1, 0,
    // 0) goes to (0, 1, 0). The entries are not snapped, so a cosine of 90 degrees stays a tiny
    // residue.
    m_values = {ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc,
                sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc,
                -sb,     cb * sc,                cb * cc};
    return *this;
}

XMatrix3by3& XMatrix3by3::rotateXYZ(double a, double b, double c)
{
    // Only the arguments are reversed: a now turns about x and c about z, while the x turn is
    // still applied first.
    return rotateZYX(c, b, a);
}

XMatrix3by3& XMatrix3by3::constructRotationMatrix(const XVector3by1& v)
{
    const double x = v.x * kDegreesToRadians;
    const double y = v.y * kDegreesToRadians;
    const double z = v.z * kDegreesToRadians;
    const XMatrix3by3 rx = fromRows({1, 0, 0, 0, std::cos(x), std::sin(x), 0, -std::sin(x), std::cos(x)});
    const XMatrix3by3 ry = fromRows({std::cos(y), 0, -std::sin(y), 0, 1, 0, std::sin(y), 0, std::cos(y)});
    const XMatrix3by3 rz = fromRows({std::cos(z), std::sin(z), 0, -std::sin(z), std::cos(z), 0, 0, 0, 1});
    // Each factor is the transpose of the usual column-vector rotation, so the angles turn the
    // opposite way from rotateZYX. With z = 90 alone, (1, 0, 0) goes to (0, -1, 0).
    return *this = rz * ry * rx;
}

XVector3by1 XMatrix3by3::offset(const XMatrix3by3& other, const XVector3by1& p, const XVector3by1& q) const
{
    // (other - this) t = p - q, eliminated in order without pivoting.
    double a[3][3];
    double rhs[3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            a[r][c] = other(r, c) - (*this)(r, c);
        rhs[r] = p[r] - q[r];
    }
    for (int k = 0; k < 3; ++k) {
        // Rows are not exchanged, so a near-zero pivot ends the search even where another row
        // order would give a solution. The zero vector returned then looks the same as a true zero
        // offset.
        if (XVector3by1::nearZero(a[k][k]))
            return XVector3by1();
        for (int r = k + 1; r < 3; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < 3; ++c)
                a[r][c] -= f * a[k][c];
            rhs[r] -= f * rhs[k];
        }
    }
    double t[3];
    // Back substitution starts at the last row, where one unknown is left. If the difference is
    // twice the identity and p - q is (2, 4, 6), t becomes (1, 2, 3).
    for (int k = 2; k >= 0; --k) {
        double sum = rhs[k];
        for (int c = k + 1; c < 3; ++c)
            sum -= a[k][c] * t[c];
        t[k] = sum / a[k][k];
    }
    return XVector3by1(t[0], t[1], t[2]);
}

std::wstring XMatrix3by3::toString() const
{
    const auto& v = m_values;
    return L"(" + GeometryText::fixed2({v[0], v[1], v[2]}) + L", " + GeometryText::fixed2({v[3], v[4], v[5]}) +
           L", " + GeometryText::fixed2({v[6], v[7], v[8]}) + L")";
}
