#pragma once

#include "sysutil/TrackerRecord.h"
#include "sysutil/XVector3by1.h"

#include <array>
#include <string>

// A 3 x 3 matrix stored row by row; rotations act on column vectors.
class XMatrix3by3 {
public:
    XMatrix3by3();
    XMatrix3by3(const XMatrix3by3& other);
    // The rotation rotateZYX(a, b, c), angles in degrees.
    XMatrix3by3(double a, double b, double c);
    // The transpose of the record's rotation array.
    template <TrackerRotationRecord Record>
    explicit XMatrix3by3(const Record& record) : m_values{}
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                set(r, c, record.s[c][r]);
    }

    XMatrix3by3& operator=(const XMatrix3by3& other);
    template <TrackerRotationRecord Record>
    XMatrix3by3& operator=(const Record& record)
    {
        return *this = XMatrix3by3(record);
    }

    bool operator==(const XMatrix3by3& other) const;
    bool operator!=(const XMatrix3by3& other) const;

    double operator()(int r, int c) const;
    XMatrix3by3 operator*(const XMatrix3by3& other) const;
    XVector3by1 operator*(const XVector3by1& v) const;
    XMatrix3by3& operator*=(const XMatrix3by3& other);

    void set(int r, int c, double value);
    void setRow(int i, const XVector3by1& v);
    void setCol(int i, const XVector3by1& v);
    void assignByRow(const double* values);
    void assignByCol(const double* values);
    XMatrix3by3& identity();
    XMatrix3by3& zero();
    bool isZero() const;

    // Inverts in place. A singular matrix is left unchanged; *inverted (when
    // given) tells which happened.
    XMatrix3by3& invert(bool* inverted = nullptr);
    static XMatrix3by3 invert(const XMatrix3by3& matrix);
    static XMatrix3by3 transpose(const XMatrix3by3& matrix);

    XMatrix3by3& rotateZYX(double a, double b, double c);
    XMatrix3by3& rotateXYZ(double a, double b, double c);
    XMatrix3by3& constructRotationMatrix(const XVector3by1& v);

    // The vector t with this * t + p == other * t + q; the zero vector when
    // the system has no single solution by elimination in order.
    XVector3by1 offset(const XMatrix3by3& other, const XVector3by1& p, const XVector3by1& q) const;

    std::wstring toString() const;

private:
    static bool inRange(int i);

    std::array<double, 9> m_values;
};
