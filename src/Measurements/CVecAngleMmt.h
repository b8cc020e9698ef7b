#pragma once

#include "Measurements/CaliperPairTool.h"

// Flow angles on the vector Doppler display, whose rows run from +180 at the
// top to -180 degrees at the bottom: "ANGLE1", "ANGLE2" and their absolute
// difference "DIFF" as a formula.
class CVecAngleMmt : public CaliperPairTool {
public:
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.vectorangle"; }
};
