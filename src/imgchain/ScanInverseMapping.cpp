#include "imgchain/ScanInverseMapping.h"

#include "sysutil/KvzProbe.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Positions are kept in sixteenths; anything beyond this is off any image.
constexpr double positionLimit = 1e8;

// Floors a position in sixteenths into whole and sixteenths; false when it is
// not a finite number of reasonable size.
bool split(double sixteenths, int& whole, unsigned& fraction)
{
    if (!(std::abs(sixteenths) < positionLimit))
        return false;
    const int q = static_cast<int>(std::floor(sixteenths));
    whole = q >> 4;
    fraction = static_cast<unsigned>(q & 15);
    return true;
}

bool truncated(double value, int& out)
{
    if (!(std::abs(value) < positionLimit))
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

ScanInverseMapping::ScanInverseMapping(const URect& rect, const KvzProbe& probe, int soundVelocity,
                                       int deviationAngle, int extensionAngle, int lineDensity, int samplingFreq,
                                       const UPoint& origin, const UPoint& microns, double sinSteer, double cosSteer)
    : m_shape(ScanGeometry::shapeOf(probe)), m_originX(origin.x), m_originY(origin.y), m_micronsX(microns.x),
      m_micronsY(microns.y), m_left(rect.left), m_top(rect.top), m_lineDensity(lineDensity),
      m_sampleSize(sysutil::GetSampleSize(samplingFreq, soundVelocity)),
      m_steer(ScanGeometry::radians(deviationAngle)), m_extension(ScanGeometry::radians(extensionAngle)),
      m_maxSteer(ScanGeometry::radians(probe.m_maxSteerAngle)), m_sinSteer(sinSteer), m_cosSteer(cosSteer),
      m_radius(std::abs(double(probe.m_radius))), m_elements(probe.m_numberOfElements), m_pitch(probe.m_pitch),
      m_transmitOffset(probe.getTransmitOffset())
{
    // A convex probe without a radius has no arc to map onto; it is read as flat.
    if (m_shape == ScanShape::Convex && m_radius == 0.0)
        m_shape = ScanShape::Linear;
}

bool ScanInverseMapping::locate(int px, int py, bool rejectOutside, Position& out) const
{
    out = Position{};
    const bool above = py < m_originY;
    if (rejectOutside && above && m_shape != ScanShape::Concave)
        return true;
    const double X = (px - m_originX) * m_micronsX;
    const double Y = (py - m_originY) * m_micronsY;

    bool found = false;
    if (m_extension == 0.0) {
        if (m_shape == ScanShape::Phased)
            return false;
        found = m_shape == ScanShape::Linear ? linear(X, Y, rejectOutside, out) : curved(X, Y, rejectOutside, out);
    } else {
        if (m_shape == ScanShape::Concave)
            return false;
        found = m_shape == ScanShape::Phased ? extendedPhased(X, Y, above, out)
                                             : extendedArray(X, Y, rejectOutside, out);
    }
    const bool outside = out.sample < 0 || out.line < 0 || out.line >= m_lineDensity;
    if (!found || (rejectOutside && outside))
        out = Position{};
    return true;
}

bool ScanInverseMapping::curved(double X, double Y, bool rejectOutside, Position& out) const
{
    const bool concave = m_shape == ScanShape::Concave;
    const double R = m_radius;
    const double rho2 = X * X + Y * Y;
    const double rho = std::sqrt(rho2);
    if (rejectOutside && (concave ? rho > R : rho < R))
        return false;

    const double sinS = std::sin(m_steer);
    double depth = concave ? R - rho : rho - R;
    double kappa = 0.0;
    if (m_steer != 0.0 && (concave || R * R < rho2)) {
        const double across = std::sqrt(rho2 - R * R * sinS * sinS);
        depth = concave ? R * std::cos(m_steer) - across : across - R * m_cosSteer;
        kappa = std::acos(std::min(1.0, (rho2 + R * R - depth * depth) / (2.0 * rho * R)));
        // The tables' sign, so that a steered image maps back onto itself.
        if (concave ? m_steer > 0.0 : m_steer < 0.0)
            kappa = -kappa;
    }
    const double angleStep = (m_elements - 1) * m_pitch / R / (m_lineDensity - 1.0);
    const double angle = concave ? std::atan(X / Y) : std::atan2(X, Y);
    const double lineF = (angle + kappa) / angleStep + (m_lineDensity - 1.0) / 2.0 - m_left;
    const double sampleF = depth / m_sampleSize - m_top;
    return split(lineF * 16.0, out.line, out.lineFrac) && split(sampleF * 16.0, out.sample, out.sampleFrac);
}

bool ScanInverseMapping::linear(double X, double Y, bool rejectOutside, Position& out) const
{
    const double aperture = (m_elements - 1) * m_pitch;
    const double v = aperture / ((m_lineDensity - 1.0) * 16.0);
    const double u16 = m_sampleSize / 16.0;
    double h = X - (m_left * 16.0 * v - aperture / 2.0);
    double d = Y - m_top * u16 * m_cosSteer * 16.0;
    if (m_steer != 0.0) {
        h += Y * m_sinSteer / m_cosSteer;
        d /= m_cosSteer;
    }
    double sixteenths = h / v;
    if (rejectOutside) {
        // As the tables draw it: half a pitch beyond the first and the last
        // line's element shows that line, and no further.
        const double last = (m_lineDensity - 1.0 - m_left) * 16.0, first = -m_left * 16.0;
        const double margin = 0.5 * m_pitch / v;
        if (!(sixteenths >= first - margin && sixteenths <= last + margin))
            sixteenths = -16.0;
        else
            sixteenths = std::clamp(sixteenths, first, last);
    }
    return split(sixteenths, out.line, out.lineFrac) && split(d / u16, out.sample, out.sampleFrac);
}

bool ScanInverseMapping::extendedPhased(double X, double Y, bool above, Position& out) const
{
    int q = 0, qs = 0;
    const double angle = std::atan2(X, Y) + m_steer + m_extension / 2.0;
    // The tables spread the sector from the first line to the last and count
    // the depth from the probe's curve, if it has one: so does the inverse.
    const double angleStep = m_extension / (m_lineDensity - 1.0);
    double distance = std::hypot(X, Y);
    if (above)
        distance = -distance;
    distance -= m_radius;
    if (!truncated(angle / angleStep * 16.0, q) || !truncated(distance * 16.0 / m_sampleSize, qs))
        return false;
    out.line = (q >> 4) - m_left;
    out.lineFrac = static_cast<unsigned>(q & 15);
    out.sample = (qs >> 4) - m_top;
    out.sampleFrac = static_cast<unsigned>(qs & 15);
    return true;
}

bool ScanInverseMapping::extendedArray(double X, double Y, bool rejectOutside, Position& out) const
{
    const bool convex = m_shape == ScanShape::Convex;
    const double R = m_radius;
    if (convex && rejectOutside && std::hypot(X, Y) < R)
        return false;
    const double subLines = 16.0 * m_lineDensity - 15.0;
    // The extension spreads from the first sub-line to the last, as in the tables.
    const double extStep = m_extension / (subLines - 1.0);
    const double effective = (m_elements - 2.0 * m_transmitOffset - 1.0) * m_pitch;
    const double span = convex ? effective / R : 0.0;
    const double angStep = span / (subLines - 1.0);
    const double posStep = effective / (subLines - 1.0);
    auto clampSteer = [&](double a) { return ScanGeometry::limitSteer(a, m_maxSteer); };

    int lo = 0, hi = 0;
    if (convex) {
        const double theta = std::atan2(X, Y);
        if (!truncated((theta + span / 2.0) / angStep, lo) ||
            !truncated((theta * span / (span + m_extension) + span / 2.0) / angStep, hi))
            return false;
    } else {
        if (!truncated((X + Y * std::tan(m_steer) + effective / 2.0) / posStep, lo))
            return false;
        const double a = lo * extStep - m_extension / 2.0 - m_steer;
        const double lateral = a == 0.0 ? X : X - std::tan(a) * Y;
        if (!truncated((lateral + effective / 2.0) / posStep, hi))
            return false;
    }
    if (lo > hi)
        std::swap(lo, hi);
    // The search never answers its upper end, and the pixel may lie just
    // right of the sub-line that estimate names: search one further.
    ++hi;

    // Where sub-line i starts on the array.
    auto start = [&](int i) {
        if (!convex)
            return std::pair{i * posStep - effective / 2.0, 0.0};
        const double phi = i * angStep - span / 2.0;
        return std::pair{R * std::sin(phi), R * std::cos(phi)};
    };
    int mid = lo + (hi - lo) / 2;
    while (mid != lo && mid != hi) {
        const auto [ex, ey] = start(mid);
        const double phi = convex ? mid * angStep - span / 2.0 : 0.0;
        const double t = std::tan(clampSteer(mid * extStep - m_extension / 2.0 - m_steer) + phi);
        if (X - ex - (Y - ey) * t < 0.0)
            hi = mid;
        else
            lo = mid;
        mid = lo + (hi - lo) / 2;
    }
    // The depth along the sub-line the result names.
    const auto [ex, ey] = start(mid);
    double distance = std::hypot(X - ex, Y - ey);
    if (Y < ey)
        distance = -distance;
    int qs = 0;
    if (!truncated(distance * 16.0 / m_sampleSize, qs))
        return false;
    out.line = (mid >> 4) - m_left;
    out.lineFrac = static_cast<unsigned>(mid & 15);
    out.sample = (qs >> 4) - m_top;
    out.sampleFrac = static_cast<unsigned>(qs & 15);
    return true;
}
