#pragma once

#include "sysutil/TrackerRecord.h"

#include <string>

class XMatrix3by3;

// A column vector of three doubles. Components closer to 0 than 1e-12 are
// snapped to exactly 0 by the scaling and matrix operations.
class XVector3by1 {
public:
    static constexpr double kTolerance = 1e-12;

    XVector3by1();
    XVector3by1(double x, double y, double z);
    // Spherical form in degrees; the fourth value is not used.
    XVector3by1(double r, double azimuth, double elevation, double fourth);
    XVector3by1(const XVector3by1& other);
    template <TrackerPositionRecord Record>
    explicit XVector3by1(const Record& record) : XVector3by1(record.x, record.y, record.z)
    {
    }

    XVector3by1& operator=(const XVector3by1& other);
    template <TrackerPositionRecord Record>
    XVector3by1& operator=(const Record& record)
    {
        return *this = XVector3by1(record);
    }

    bool operator==(const XVector3by1& other) const;
    bool operator!=(const XVector3by1& other) const;
    bool operator==(double value) const;
    bool operator!=(double value) const;

    double operator[](int i) const;
    double operator()(int i) const;

    XVector3by1 operator+(const XVector3by1& other) const;
    XVector3by1 operator-(const XVector3by1& other) const;
    XVector3by1& operator+=(const XVector3by1& other);
    XVector3by1& operator-=(const XVector3by1& other);
    XVector3by1 operator*(double factor) const;
    XVector3by1& operator*=(double factor);
    XVector3by1 operator/(double divisor) const;
    XVector3by1& operator/=(double divisor);
    // The row vector times the matrix.
    XVector3by1 operator*(const XMatrix3by3& matrix) const;
    XVector3by1& operator*=(const XMatrix3by3& matrix);

    // The matrix times this column vector.
    XVector3by1 transform(const XMatrix3by3& matrix) const;

    double dot(const XVector3by1& other) const;
    XVector3by1 cross(const XVector3by1& other) const;
    double norm2() const;
    double norm() const;
    XVector3by1 normalize() const;
    // The unit vector perpendicular to this one in the plane of both, on
    // other's side; the zero vector when there is no such plane.
    XVector3by1 orthonormalize(const XVector3by1& other) const;
    bool parallel(const XVector3by1& other) const;
    double Distance(const XVector3by1& other) const;

    void set(int i, double value);
    void set(double x, double y, double z);
    void zero();

    std::wstring toString() const;

    static double snap(double value);
    static bool nearZero(double value);

    double x;
    double y;
    double z;
};
