/*
 * Measures a velocity and its pressure gradient with a single caliper. The inherited Move places
 * the caliper and recalculates; Trigger and Finish are overridden so that no second caliper is
 * added.
 */
#include "Measurements/CVelocity1Mmt.h"

#include "Measurements/DopplerVelocity.h"

void CVelocity1Mmt::Trigger()
{
    if (GetCaliperCount() == 0)
        AddCaliper(GetCurrentPt());
    else if (GetCaliperCount() == 1)
        LockToCaliper(0);
    CMeasurement::Trigger();
}

void CVelocity1Mmt::Finish()
{
    // Letting go of the caliper is what makes IsComplete true, as it asks for a placed caliper
    // that is no longer held.
    SetCalMoving(-1);
    CMeasurement::Finish();
}

void CVelocity1Mmt::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"VEL", CValue::UNIT_CM_S, true);
    items.emplace_back(L"PGr", CValue::UNIT_MMHG, true);
}

void CVelocity1Mmt::GetDisplays(std::set<EDisplayType>& displays) const
{
    displays.insert(static_cast<EDisplayType>(3));
}

bool CVelocity1Mmt::IsComplete() const
{
    return GetCalMoving() == -1 && GetCaliperCount() >= 1;
}

void CVelocity1Mmt::CalcValue()
{
    const int active = GetCalMoving();
    const double velocity = dopplervelocity::RowVelocity(GetCaliperPt(static_cast<unsigned>(active)).y,
                                                         GetVariable(mvBaseline));
    CValue v(velocity, CValue::UNIT_M_S);
    // The gradient is of the speed, whichever way the spectrum is shown.
    const CValue gradient(4.0 * velocity * velocity, CValue::UNIT_MMHG);
    if (GetVariable(mvInvert) != 0)
        v *= CValue(-1.0, CValue::UNIT_NONE);
    if (dopplervelocity::PackageWantsMagnitudes())
        v.abs();
    Results results;
    if (active == 0) {
        results.emplace_back(L"VEL", CValueVariant(v));
        results.emplace_back(L"PGr", CValueVariant(gradient));
    }
    SetMeasurement(results);
}
