/*
 * Turns two calipers on a Doppler spectrum into time, velocity, acceleration and valve results,
 * published together in one call. CalcValue takes the velocities from the calipers' rows first,
 * then adds the deceleration group, which rests on DecelerationWidth and is worked out only for a
 * line that falls from left to right. Velocities are computed in metres per second, as the
 * gradient formula needs.
 */
#include "Measurements/CAcceleration.h"

#include "Measurements/DopplerVelocity.h"
#include "commonui/CDopplerScaling.h"

#include <cstdlib>

void CAcceleration::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"TM", CValue::UNIT_S, true);
    items.emplace_back(L"V1", CValue::UNIT_CM_S, true);
    items.emplace_back(L"V2", CValue::UNIT_CM_S, true);
    items.emplace_back(L"DEC", CValue::UNIT_M_S2, true);
    items.emplace_back(L"ACC", CValue::UNIT_M_S2, true);
    items.emplace_back(L"PeakV", CValue::UNIT_CM_S, true);
    items.emplace_back(L"PGr", CValue::UNIT_MMHG, true);
    items.emplace_back(L"DT", CValue::UNIT_S, true);
    items.emplace_back(L"PHT", CValue::UNIT_S, true);
    items.emplace_back(L"MVA", CValue::UNIT_CM2, true);
}

void CAcceleration::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(3));
}

// The calipers must differ in both x and y, or a division by zero follows; the strict comparisons
// in CalcValue's descent test ensure that.
int CAcceleration::DecelerationWidth(float baselineRow) const
{
    const UPoint p0 = GetCaliperPt(0);
    const UPoint p1 = GetCaliperPt(1);
    const float slope = static_cast<float>(p1.y - p0.y) / static_cast<float>(p1.x - p0.x);
    // Measured from the left caliper whichever one it is, so that both
    // placements of the same line give the same time.
    const UPoint left = p0.x < p1.x ? p0 : p1;
    // This yields left.x minus the run to the baseline, and the abs below makes the side
    // irrelevant. For left (100, 50), slope 2 and baseline 150 it gives 50, so the width is 50
    // columns, as it is to the crossing at column 150.
    const int crossing = static_cast<int>(
        -(baselineRow - static_cast<float>(left.y) - static_cast<float>(left.x) * slope) / slope);
    return std::abs(left.x - crossing);
}

void CAcceleration::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    const UPoint p0 = GetCaliperPt(0);
    const UPoint p1 = GetCaliperPt(1);
    const float perPixel = static_cast<float>(CDopplerScaling::GetVelPerPixel());
    const CValue change(static_cast<double>(static_cast<float>(p0.y - p1.y) * perPixel), CValue::UNIT_M_S);
    const CValue time = CaliperTime();
    const CValue zero(0.0, CValue::UNIT_NONE);
    // Two calipers at the same time give 0 instead of a division by zero, and 0 is published as
    // "ACC".
    const CValue acceleration(time != zero ? change.getValue() / time.getValue() : 0.0, CValue::UNIT_M_S2);

    const int baseline = GetVariable(mvBaseline);
    CValue v1(dopplervelocity::RowVelocity(p0.y, baseline), CValue::UNIT_M_S);
    CValue v2(dopplervelocity::RowVelocity(p1.y, baseline), CValue::UNIT_M_S);
    // Peak and gradient are taken before the inversion below, which turns the signs of V1 and V2
    // only. A peak of 2 m/s gives 2 * 4 * 2 = 16 mmHg.
    CValue peak = v1 > v2 ? v1 : v2;
    const CValue gradient(peak.getValue() * 4.0 * peak.getValue(), CValue::UNIT_MMHG);
    if (GetVariable(mvInvert) != 0) {
        v1 *= CValue(-1.0, CValue::UNIT_NONE);
        v2 *= CValue(-1.0, CValue::UNIT_NONE);
    }
    if (dopplervelocity::PackageWantsMagnitudes())
        peak.abs();

    Results results{{L"TM", CValueVariant(time)}, {L"V1", CValueVariant(v1)}, {L"V2", CValueVariant(v2)}};
    // The sign decides which of the two names is published; the other is deleted so that moving a
    // caliper leaves no stale value behind.
    if (acceleration < zero) {
        DeleteMeasurement(L"ACC");
        results.emplace_back(L"DEC", CValueVariant(CValue(-acceleration.getValue(), CValue::UNIT_M_S2)));
    } else {
        DeleteMeasurement(L"DEC");
        results.emplace_back(L"ACC", CValueVariant(acceleration));
    }
    results.emplace_back(L"PeakV", CValueVariant(peak));
    results.emplace_back(L"PGr", CValueVariant(gradient));

    // Rows grow downwards, so a larger y at the later caliper is a fall.
    const bool descends = (p0.x < p1.x && p0.y < p1.y) || (p1.x < p0.x && p1.y < p0.y);
    CValue decelerationTime = zero;
    CValue halfTime = zero;
    CValue area = zero;
    if (descends) {
        const int width = DecelerationWidth(static_cast<float>(CDopplerScaling::GetPixelBaseline(baseline)));
        decelerationTime = CValue(static_cast<double>(ColumnsToSeconds(width)), CValue::UNIT_S);
        halfTime = CValue(static_cast<double>(static_cast<float>(decelerationTime.getValue() * 0.29)), CValue::UNIT_S);
        // The division below expects milliseconds: a deceleration time of 0.5 s gives a half-time
        // of 0.145 s, which is 145 ms, and 220 / 145 = 1.52 cm².
        halfTime.convert(CValue::UNIT_MS);
        // A caliper on the baseline row gives no half-time and no area.
        if (halfTime.getValue() != 0)
            area = CValue(220.0 / halfTime.getValue(), CValue::UNIT_CM2);
    }
    // A line that does not fall still publishes these three, as zeros.
    results.emplace_back(L"DT", CValueVariant(decelerationTime));
    results.emplace_back(L"PHT", CValueVariant(halfTime));
    results.emplace_back(L"MVA", CValueVariant(area));
    SetMeasurement(results);
}
