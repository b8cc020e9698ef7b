#pragma once

#include "Zones/CZoneAcousticDisplay.h"

// One of the thermal indices; the operator steps through them with the
// console's "Acoustic Display Type Inc" and "Dec" and the wheel, until the
// next refresh selects again.
class CZoneAcousticDisplayTI : public CZoneAcousticDisplay {
public:
    explicit CZoneAcousticDisplayTI(const ZoneInfo& info);

    // 0 the next index, 1 the previous one; only while the zone is activable.
    void DoAction(int code, long value) override;
    // Only while the zone is activated: up is the next index.
    void WheelChangeVariableValue(int delta) override;
};
