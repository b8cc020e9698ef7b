#pragma once

#include "platform/TrackerRecords.h"

#include <array>
#include <cmath>
#include <cstdint>

// Tracker records and rotations for the tests, written from the angle
// conventions directly: Rz(azimuth)·Ry(elevation)·Rx(roll), degrees.
namespace gpstest {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // rows

constexpr double kPi = 3.141592653589793;

inline Mat rotation(double azimuthDeg, double elevationDeg, double rollDeg)
{
    const double a = azimuthDeg * kPi / 180, e = elevationDeg * kPi / 180, r = rollDeg * kPi / 180;
    const Mat rz{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    const Mat ry{{{std::cos(e), 0, std::sin(e)}, {0, 1, 0}, {-std::sin(e), 0, std::cos(e)}}};
    const Mat rx{{{1, 0, 0}, {0, std::cos(r), -std::sin(r)}, {0, std::sin(r), std::cos(r)}}};
    auto mul = [](const Mat& p, const Mat& q) {
        Mat out{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    out[i][j] += p[i][k] * q[k][j];
        return out;
    };
    return mul(rz, mul(ry, rx));
}

// Angles (degrees) of a rotation away from the poles.
inline Vec anglesOf(const Mat& m)
{
    return {std::atan2(m[1][0], m[0][0]) * 180 / kPi, std::asin(-m[2][0]) * 180 / kPi,
            std::atan2(m[2][1], m[2][2]) * 180 / kPi};
}

// A sensor sample whose reported array is the transpose of its rotation,
// as the tracker delivers it.
inline tagDOUBLE_ALL_TIME_STAMP_Q_RECORD record(const Vec& position, const Mat& rot, uint16_t quality = 1)
{
    tagDOUBLE_ALL_TIME_STAMP_Q_RECORD out{};
    out.x = position[0];
    out.y = position[1];
    out.z = position[2];
    const Vec angles = anglesOf(rot);
    out.a = angles[0];
    out.e = angles[1];
    out.r = angles[2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.s[j][i] = rot[i][j];
    out.quality = quality;
    return out;
}

inline tagDOUBLE_ALL_TIME_STAMP_Q_RECORD record(const Vec& position, double a, double e, double r,
                                               uint16_t quality = 1)
{
    tagDOUBLE_ALL_TIME_STAMP_Q_RECORD out = record(position, rotation(a, e, r), quality);
    out.a = a;
    out.e = e;
    out.r = r;
    return out;
}

}  // namespace gpstest
