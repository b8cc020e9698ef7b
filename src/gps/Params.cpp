/*
 * Starts a tracking result with zeros for the measurements and 9999 for the three qualities, so
 * that zeros nobody has measured yet are marked as unknown.
 */
#include "gps/Params.h"

namespace kvz::gps {

Params::Params()
    : projectedDistance(0), AngleInPlane(0), AngleOutPlane(0), surfaceAngle(0), InterLineNumber(0), InterRadius(0),
      Distance(0), VertLineNumber(0), VertRadius(0), probeQuality(0), needleQuality(0), fiducialQuality(0),
      xEEprom(0), sideDistance1(0), sideDistance2(0), baseAEeprom(0), aEeprom(0)
{
    resetQuality();
}

Params::Params(const Params& other) = default;
Params& Params::operator=(const Params& other) = default;

void Params::resetQuality()
{
    // Leaves the measured values as they are.
    probeQuality = needleQuality = fiducialQuality = kNoQuality;
}

}  // namespace kvz::gps
