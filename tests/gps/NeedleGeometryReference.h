/*
 * Computes the expected needle parameters for a known image pose, so results can be checked
 * against plain vector algebra. needleReference builds the image plane and some helper planes from
 * points that ImageFrame maps into tracker space, intersects the needle line with them or drops
 * perpendiculars onto them, and maps the results back to image coordinates. Angles are in radians
 * and lengths in tracker units. The functions keep no state.
 */
#pragma once

#include "gps/TrackerTestRecords.h"

#include <cmath>

// The needle's geometry against the image, worked out from plain vector
// algebra for a calibration without rotation angles or compensation: the
// image point (w, depth, lateral) lies at R·(w·c0 + depth·c1 + lateral·c2) + P
// in tracker space, c1 and c2 orthonormal.
namespace gpstest {

inline Vec add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec scale(const Vec& a, double f) { return {a[0] * f, a[1] * f, a[2] * f}; }
inline double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double length(const Vec& a) { return std::sqrt(dot(a, a)); }
inline Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec times(const Mat& m, const Vec& v) { return {dot(m[0], v), dot(m[1], v), dot(m[2], v)}; }
// Undoes times() when m is a rotation, because the transpose of an orthonormal matrix is its
// inverse.
inline Vec applyTransposed(const Mat& m, const Vec& v)
{
    return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
            m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}

struct ReferencePlane {
    Vec point;
    Vec normal;  // not of unit length

    ReferencePlane(const Vec& p1, const Vec& p2, const Vec& p3) : point(p1), normal(cross(sub(p2, p1), sub(p3, p1))) {}
    double signedDistance(const Vec& q) const { return dot(sub(q, point), normal) / length(normal); }
    // Dividing by the squared length makes up for the normal not being of unit length.
    Vec foot(const Vec& q) const { return sub(q, scale(normal, dot(sub(q, point), normal) / dot(normal, normal))); }
    // The length and sign of the direction cancel out, but it must not run parallel to the plane,
    // or the divisor is 0.
    Vec crossing(const Vec& through, const Vec& direction) const
    {
        return add(through, scale(direction, -dot(sub(through, point), normal) / dot(direction, normal)));
    }
    double angleOfLine(const Vec& direction) const
    {
        return std::asin(std::fabs(dot(direction, normal)) / (length(direction) * length(normal)));
    }
};

struct ImageFrame {
    Mat rotation;
    Vec position;
    Vec c0, c1, c2;

    Vec tracker(double w, double depth, double lateral) const
    {
        return add(times(rotation, add(add(scale(c0, w), scale(c1, depth)), scale(c2, lateral))), position);
    }
    // (w, depth, lateral) of a tracker point.
    Vec image(const Vec& q) const
    {
        const Vec v = applyTransposed(rotation, sub(q, position));
        // n is perpendicular to c1 and c2, so the dot product leaves just the c0 share. This also
        // holds when c0 is slanted against the image.
        const Vec n = cross(c1, c2);
        const double w = dot(v, n) / dot(c0, n);
        const Vec inPlane = sub(v, scale(c0, w));
        return {w, dot(inPlane, c1), dot(inPlane, c2)};
    }
};

// The LineNumber fields hold lateral image coordinates and the Radius fields hold depths.
struct ReferenceParams {
    double projectedDistance, AngleInPlane, AngleOutPlane, surfaceAngle, InterLineNumber, InterRadius, Distance,
        VertLineNumber, VertRadius, sideDistance1, sideDistance2;
};

// The direction within the image as the angle of a line's slope, turned
// into the half plane of the needle's heading and wrapped to [-pi, pi].
inline double slopeAngle(const Vec& m, const Vec& u)
{
    const double k = (m[1] - u[1]) / (m[2] - u[2]);
    double angle = std::asin(-k / std::sqrt(k * k + 1));
    // With m 10 deeper and 10 further lateral than u, k is 1 and the angle -pi/4; less pi it is
    // -5pi/4, which wraps to 3pi/4.
    if (m[1] > u[1] && m[2] > u[2])
        angle -= kPi;
    if (u[1] > m[1] && m[2] > u[2])
        angle += kPi;
    while (angle > kPi)
        angle -= 2 * kPi;
    while (angle < -kPi)
        angle += 2 * kPi;
    return angle;
}

inline ReferenceParams needleReference(const ImageFrame& f, double width, const Vec& tip, const Vec& middle)
{
    ReferenceParams out{};
    // Image points have w = 1, so any three of them not on one line span the plane.
    const ReferencePlane plane(f.tracker(1, 200, 50), f.tracker(1, 50, 100), f.tracker(1, 350, 75));
    const Vec direction = sub(middle, tip);
    out.AngleOutPlane = plane.angleOfLine(direction);
    const Vec e = plane.crossing(middle, direction);
    out.InterLineNumber = f.image(e)[2];
    out.InterRadius = f.image(e)[1];
    const double ed = length(sub(e, middle)), dc = length(direction), ec = length(sub(e, tip));
    // Positive while the tip has not reached the plane. With middle at 0 and tip at 10 along the
    // needle, a crossing at 15 gives 5, one at 7 gives -3.
    out.Distance = (ed >= dc && ed > ec) ? ec : -ec;
    for (int side = 0; side < 2; ++side) {
        const double lateral = side == 0 ? -width / 2 : width / 2;
        const ReferencePlane sidePlane(f.tracker(1, 0, lateral), f.tracker(1, 40, lateral), f.tracker(80, 40, lateral));
        const double distance = plane.signedDistance(sidePlane.crossing(middle, direction));
        (side == 0 ? out.sideDistance1 : out.sideDistance2) = distance;
    }
    const Vec m = f.image(plane.foot(middle));
    const Vec u = f.image(plane.foot(tip));
    out.VertLineNumber = u[2];
    out.VertRadius = u[1];
    out.AngleInPlane = slopeAngle(m, u);

    // This plane holds the image normal and the lateral axis, so projecting the tip onto it
    // removes the depth share. The middle must lie off the image plane, or two of the points
    // coincide.
    const ReferencePlane vertical(middle, plane.foot(middle), f.tracker(m[0], m[1], m[2] + 100));
    const Vec k = vertical.foot(tip);
    const double s = plane.angleOfLine(sub(middle, k));
    out.projectedDistance = std::fabs(plane.signedDistance(k)) * (out.Distance < 0 ? -1 : 1);
    const bool turned =
        f.image(middle)[0] > f.image(k)[0] && std::fabs(f.image(plane.foot(k))[2] - m[2]) > 1e-9;
    out.surfaceAngle = turned ? -s : s;
    return out;
}

}  // namespace gpstest
