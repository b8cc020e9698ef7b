#pragma once

#include "Measurements/CBDistance.h"

// A polyline of any number of calipers; "DST" is the summed segment length.
// Each trigger on the last caliper appends the next vertex under the pointer.
class CMultiLineDistance : public CBDistance {
public:
    CMultiLineDistance() = default;

    bool ManualFinish() override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }
    bool GoBack() override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.multilinedistance"; }
};
