#pragma once

#include "Measurements/CaliperPairTool.h"

// A depth difference on the M-mode display: caliper 1 stays on caliper 0's
// column, and "DST" is their row distance at the zone's depth scale.
class CMDistance : public CaliperPairTool {
public:
    CMDistance();

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override { return GetCaliperCount() > 1; }

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.mdistance"; }
};
