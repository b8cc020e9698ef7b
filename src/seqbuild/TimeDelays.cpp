#include "seqbuild/TimeDelays.h"

#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
std::FILE* g_readBack = nullptr;
}

TimeDelays::TimeDelays(const KvzProbe* probe)
    : m_probe(probe)
{
}

void TimeDelays::setReadBackFile(std::FILE* file) { g_readBack = file; }

std::FILE* TimeDelays::readBackFile() { return g_readBack; }

bool TimeDelays::compute(double frac, int focusDistance, int angle, int halfAperture, int speedOfSound,
                         int oversampling, const std::vector<int32_t>* custom, int flatten)
{
    if (m_probe == nullptr || halfAperture == 0)
        return false;
    if (custom != nullptr && !custom->empty()) {
        m_delays = *custom;
        m_minDelay = 0;
        m_maxDelay = 0;
    } else {
        if (flatten > 0)
            m_delays.assign(static_cast<size_t>(apertureSize(halfAperture)), 0);
        else
            computeGeometric(frac, focusDistance, angle, halfAperture, speedOfSound, oversampling);
        applyRange(oversampling);
    }
    writeReadBack(frac, focusDistance, angle, halfAperture, oversampling);
    return true;
}

void TimeDelays::computeGeometric(double frac, int focusDistance, int angle, int halfAperture, int speedOfSound,
                                  int oversampling)
{
    const double theta = -angle * std::numbers::pi / 180000.0;
    const double zf = focusDistance;
    const double xf = std::tan(theta) * zf;
    const double r0 = std::sqrt(xf * xf + zf * zf);
    // Widened so that fast speeds or high ratios cannot overflow.
    const double fs = static_cast<double>(oversampling) * 40000000.0;
    const double v = static_cast<double>(speedOfSound) * 1000000.0;
    const double c0 = halfAperture - 1 + frac;
    const bool convex = m_probe->isConvexArray();
    const double pitch = m_probe->m_pitch;
    const double radius = m_probe->m_radius;

    const int count = apertureSize(halfAperture);
    m_delays.assign(static_cast<size_t>(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i) {
        double xe = (i - c0) * pitch;
        double ze = 0.0;
        if (convex) {
            const double phi = (i - c0) * (pitch / radius);
            xe = std::sin(phi) * radius;
            ze = (std::cos(phi) - 1.0) * radius;
        }
        const double r = std::hypot(xf - xe, zf - ze);
        m_delays[static_cast<size_t>(i)] = static_cast<int32_t>(-std::floor(0.5 - (r0 - r) / v * fs));
    }
}

void TimeDelays::applyRange(int oversampling)
{
    int32_t lo = 0;
    int32_t hi = 0;
    for (int32_t d : m_delays) {
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // Clearing the low nine bits rounds towards minus infinity, so a negative
    // minimum moves further from zero.
    lo &= ~0x1FF;
    hi &= ~0x1FF;
    for (int32_t& d : m_delays)
        d -= lo;
    m_minDelay = oversampling != 0 ? lo / oversampling : lo;
    m_maxDelay = oversampling != 0 ? hi / oversampling : hi;
}

void TimeDelays::writeReadBack(double frac, int focusDistance, int angle, int halfAperture, int oversampling) const
{
    if (g_readBack == nullptr)
        return;
    std::fprintf(g_readBack, "el:%f dist:%d ang:%d apt:%d osr:%d\n", frac, focusDistance, angle,
                 apertureSize(halfAperture), oversampling);
    for (int32_t d : m_delays)
        std::fprintf(g_readBack, "%d ", d);
    std::fprintf(g_readBack, "\n");
}
