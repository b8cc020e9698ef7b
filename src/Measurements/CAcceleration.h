#pragma once

#include "Measurements/CTimeSlope.h"

// Between two calipers on the spectrum: the time, both velocities, the
// acceleration or deceleration, the peak velocity and its gradient, and
// while the later caliper lies lower the deceleration time, the pressure
// half-time and the valve area from it.
class CAcceleration : public CTimeSlope {
public:
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.acceleration"; }

private:
    // Columns from the left caliper to where the line through both calipers
    // meets the baseline row.
    int DecelerationWidth(float baselineRow) const;
};
