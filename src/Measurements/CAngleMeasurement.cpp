/*
 * Holds what the angle tools share: placing calipers up to the count given at construction, and
 * finding the angle from the dot product of two directions.
 */
#include "Measurements/CAngleMeasurement.h"

#include <algorithm>
#include <cmath>

void CAngleMeasurement::Move(const UPoint& point)
{
    MovePlacingFirstCaliper(point);
}

void CAngleMeasurement::Trigger()
{
    TriggerPlacingInTurn(m_total);
}

bool CAngleMeasurement::GoBack()
{
    return DropLastCaliper();
}

CValue CAngleMeasurement::CalcAngle(const UPoint& start1, const UPoint& end1, const UPoint& start2,
                                    const UPoint& end2) const
{
    const double ux = end1.x - start1.x;
    const double uy = end1.y - start1.y;
    const double wx = end2.x - start2.x;
    const double wy = end2.y - start2.y;
    // A line without length has no direction and would make the division below 0/0.
    if ((ux == 0 && uy == 0) || (wx == 0 && wy == 0))
        return CValue(0.0f, CValue::UNIT_DEG);
    // Rounding can carry the cosine of parallel directions just past ±1,
    // where acos has no answer.
    const double lengths = std::sqrt(ux * ux + uy * uy) * std::sqrt(wx * wx + wy * wy);
    // For directions (1, 0) and (1, 1) the cosine is 1 / 1.414, which gives 45 degrees.
    const double cosine = std::clamp((ux * wx + uy * wy) / lengths, -1.0, 1.0);
    const double degrees = std::acos(cosine) * 57.29577951308232;
    return CValue(static_cast<float>(degrees), CValue::UNIT_DEG);
}

CValue CAngleMeasurement::Fold(const CValue& angle)
{
    // 120 becomes 60; exactly 90 stays.
    if (angle.getValue() > 90)
        return CValue(static_cast<float>(180 - angle.getValue()), CValue::UNIT_DEG);
    return angle;
}
