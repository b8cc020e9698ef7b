#pragma once

#include "Measurements/CBDiamReduction.h"

// The diameter reduction on an M-mode trace: each pair of calipers stays on
// the column of its first caliper (one moment of the trace) and measures a
// vertical distance at the zone's depth scale.
class CMDiamReduction : public CBDiamReduction {
public:
    CMDiamReduction() = default;
    ~CMDiamReduction() override = default;

    void Move(const UPoint& point) override;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    using CMeasurement::GetDisplays;
    bool Is2DMmt() const override { return false; }

protected:
    const char* GetToolStringID() const override { return "mmt.name.mdiamred"; }
    CValue Diameter(unsigned first) const override;
    int LineSpacing() const override { return 20; }
    // Needs the zone window and a client area of some height: the depth
    // scale is the zone's depth over that height.
    bool CanMeasure() const override;

private:
    int ClientHeight() const;
};
