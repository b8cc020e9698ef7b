#pragma once

#include "Measurements/CAngleMeasurement.h"

// The acute angle "THE" between line 0-1 and line 2-3; once complete both
// lines are drawn out to where they cross.
class C2LineAngle : public CAngleMeasurement {
public:
    C2LineAngle();
    ~C2LineAngle() override = default;

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override;
};
