#pragma once

#include "Measurements/CaliperPairTool.h"

// Between two calipers on the M-mode display: the time "TM", the depth
// "DST" and the slope "Slope" = DST / TM as a formula.
class CTimeSlope : public CaliperPairTool {
public:
    CTimeSlope();

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override { return GetCaliperCount() > 1; }

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.timeslope"; }
    // The time between the calipers' columns.
    CValue CaliperTime() const;
};
