#pragma once

#include "Zones/CZoneNumber.h"

// The speed of sound read-out: a number zone that, named "SoS", warns when
// the value leaves 1540 m/s and goes back to it on "Sound Velocity Reset".
class CZoneSpeedOfSound : public CZoneNumber {
public:
    explicit CZoneSpeedOfSound(const ZoneInfo& info);

    // Code 2 resets the value to 1540; every other code warns after the
    // number zone's step when the value is not 1540.
    void DoAction(int code, long value) override;

    static constexpr int kStandardSpeed = 1540;
};
