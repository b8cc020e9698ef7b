/*
 * Models a set of sub-apertures on one array that share a focal point, turning element numbers
 * into distances, steering angles and line numbers. setGeometry supplies the numbers that the
 * other calculations rest on, so it comes first. Apertures are then added, arrangeApertures may
 * move their centres, and computeApertures fills in distance and angle from the final centres;
 * moving a centre afterwards leaves those two stale.
 */
#include "seqbuild/ScanController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void ScanController::reset()
{
    *this = ScanController();
}

void ScanController::setGeometry(int elementCount, int lineDensity, int pitch, int focalDistance,
                                 double angleMilliDeg)
{
    m_elementCount = elementCount;
    m_lineDensity = lineDensity;
    m_pitch = pitch;
    m_focalDistance = focalDistance;
    m_angleMilliDeg = angleMilliDeg;
    // The angle arrives in millidegrees: 180000 of them make pi radians, so 30000 becomes about
    // 0.524.
    m_angle = angleMilliDeg * std::numbers::pi / 180000.0;
    m_arrayLength = static_cast<double>(pitch) * (elementCount - 1);
    m_centreElement = (elementCount - 1) / 2.0;
    m_halfArrayLength = m_arrayLength / 2;
}

bool ScanController::arrangeApertures(bool leftToRight)
{
    const int last = m_elementCount - 1;
    int next = 0;
    // With 128 elements, centres 30 and 40 and half apertures of 16, the first stays at 30 and
    // ends at 46; the second finds 47 as the next free element, moves there and ends at 56.
    auto place = [&](Aperture& a) {
        const int lo = std::max(a.centre - a.halfAperture + 1, next);
        const int oldCentre = a.centre;
        if (lo > a.centre)
            a.centre = lo;
        const int end = std::min(std::max(oldCentre + a.halfAperture, a.centre), last);
        next = std::min(end + 1, last);
    };
    if (leftToRight)
        std::for_each(m_apertures.begin(), m_apertures.end(), place);
    else
        std::for_each(m_apertures.rbegin(), m_apertures.rend(), place);
    return true;
}

double ScanController::distanceAt(double element) const
{
    const double e = m_focalDistance * std::sin(m_angle) - (m_halfArrayLength - (element + 0.5) * m_pitch);
    const double f = m_focalDistance * std::cos(m_angle);
    return std::sqrt(f * f + e * e);
}

double ScanController::angleAt(double element) const
{
    // The clamp below matters because the distance is truncated: it can fall just under the
    // sideways offset, and asin of a ratio above 1 is not a number.
    const double e = m_focalDistance * std::sin(m_angle) - (m_halfArrayLength - (element + 0.5) * m_pitch);
    const double d = std::trunc(distanceAt(element));
    return d > 0 ? std::asin(std::clamp(e / d, -1.0, 1.0)) * 180000.0 / std::numbers::pi : 0.0;
}

void ScanController::computeApertures()
{
    for (Aperture& a : m_apertures) {
        a.distance = static_cast<int32_t>(distanceAt(a.centre));
        a.angle = static_cast<int32_t>(angleAt(a.centre));
    }
}

ScanController::Aperture ScanController::getAperture(int index) const
{
    if (index < 0 || index >= apertureCount())
        return Aperture{};
    return m_apertures[static_cast<size_t>(index)];
}

int ScanController::lineOfElement(int element) const
{
    return m_elementCount > 0 ? element * m_lineDensity / m_elementCount : 0;
}
