#include "seqbuild/FocusDelayModel.h"

#include "sysutil/KvzProbe.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTolerance = 1e-7;

// std::hypot guards against overflow the distances here never reach, at
// several times the cost; the searches evaluate this a hundred times a channel.
double length(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

bool nearlyEqual(double x, double y)
{
    const double sum = std::fabs(x) + std::fabs(y);
    return sum < kTolerance || std::fabs(x - y) < kTolerance * sum;
}

} // namespace

FocusDelayModel::FocusDelayModel(const KvzProbe& probe, double fraction, int focusDistance, int steeringAngle,
                                 int vsound, int fNumber)
{
    const double theta = -steeringAngle * std::numbers::pi / 180000.0;
    m_array = probe.isConvexArray()                                 ? Array::Convex
              : (probe.isLinearArray() || probe.isPhasedArray()) ? Array::Flat
                                                                  : Array::None;
    m_tan = std::tan(theta);
    m_centre = 31.0 + fraction;
    m_pitch = probe.m_pitch;
    m_radius = probe.m_radius;
    m_angleStep = m_radius != 0.0 ? m_pitch / m_radius : 0.0;
    m_samplesPerMicron = 40.0 / vsound;
    m_depthSample = vsound * 1000.0 / 80000.0;
    m_focusDepth = focusDistance / std::cos(theta);
    m_fNumber = fNumber / 10.0;
}

FocusDelayModel::Element FocusDelayModel::element(int position) const
{
    const double offset = position - m_centre;
    if (m_array == Array::Convex) {
        const double phi = offset * m_angleStep;
        return {m_radius * std::sin(phi), -m_radius * (1.0 - std::cos(phi))};
    }
    return {offset * m_pitch, 0.0};
}

double FocusDelayModel::delay(const Element& e, double depth) const
{
    if (m_array == Array::None)
        return 0.0;
    const double x = m_tan * depth;
    return (length(x, depth) - length(x - e.x, depth - e.z)) * m_samplesPerMicron;
}

double FocusDelayModel::delay(int position, double depth) const
{
    return delay(element(position), depth);
}

double FocusDelayModel::search(const Element& e, double target, double a, double b) const
{
    double mid = (a + b) / 2.0;
    for (;;) {
        if (nearlyEqual(mid, a) || nearlyEqual(mid, b))
            return mid;
        const double value = delay(e, mid);
        if (nearlyEqual(value, target))
            return mid;
        if (value < target)
            a = mid;
        else
            b = mid;
        mid = (a + b) / 2.0;
    }
}

FocusDelayModel::Segments FocusDelayModel::segments(int position) const
{
    const Element e = element(position);
    Segments s;
    s.startDepth = std::fabs(2.0 * e.x) * m_fNumber;
    s.startDelay = delay(e, s.startDepth);
    s.focusDelay = delay(e, m_focusDepth);
    const double span = s.focusDelay - s.startDelay;
    // The segments end where the delay has covered 1/2, 3/4, 7/8 and 31/32
    // of the way to the focus delay.
    const std::array<double, 6> delays = {s.startDelay,           s.focusDelay - span / 2, s.focusDelay - span / 4,
                                          s.focusDelay - span / 8, s.focusDelay - span / 32, s.focusDelay};
    std::array<double, 6> depths{};
    depths[0] = s.startDepth;
    depths[5] = m_focusDepth;
    for (int n = 1; n <= 4; ++n)
        depths[n] = search(e, delays[n], depths[n - 1], m_focusDepth);
    for (int n = 0; n < 5; ++n)
        s.slopes[n] = (delays[n + 1] - delays[n]) / (depths[n + 1] - depths[n]) * m_depthSample;
    return s;
}
