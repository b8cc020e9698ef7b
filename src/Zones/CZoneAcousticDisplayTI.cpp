/*
 * Turns console codes and wheel movement into steps through the thermal indices; the wheel has to
 * pass both the activated and the activable check.
 */
#include "Zones/CZoneAcousticDisplayTI.h"

CZoneAcousticDisplayTI::CZoneAcousticDisplayTI(const ZoneInfo& info) : CZoneAcousticDisplay(info, kThermalOnly)
{
}

void CZoneAcousticDisplayTI::DoAction(int code, long /*value*/)
{
    if (!ZoneActivable())
        return;
    if (code == 0)
        Step(true);
    else if (code == 1)
        Step(false);
}

void CZoneAcousticDisplayTI::WheelChangeVariableValue(int delta)
{
    if (ZoneActivated())
        DoAction(delta > 0 ? 0 : 1, 0);
}
