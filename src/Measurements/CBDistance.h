#pragma once

#include "Measurements/CaliperPairTool.h"

// The two-caliper distance and the caliper model of the tools built on it:
// the first move places caliper 0, triggers add caliper 1 and then hand the
// pointer between the two ends; a trigger after finishing takes the nearest.
class CBDistance : public CaliperPairTool {
public:
    CBDistance() = default;
    CBDistance(const CBDistance&) = default;
    ~CBDistance() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    bool IsComplete() const override;
    bool Is2DMmt() const override { return true; }
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.bdistance"; }
};
