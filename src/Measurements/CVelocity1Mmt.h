#pragma once

#include "Measurements/CaliperPairTool.h"

// One caliper on the spectrum: its velocity over the baseline "VEL" and the
// peak pressure gradient "PGr" of that velocity.
class CVelocity1Mmt : public CaliperPairTool {
public:
    void Trigger() override;
    void Finish() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.velocity1"; }
};
