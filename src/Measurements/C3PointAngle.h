#pragma once

#include "Measurements/CAngleMeasurement.h"

// The angle "THE" at the vertex caliper 1 between the arms to calipers 0 and 2.
class C3PointAngle : public CAngleMeasurement {
public:
    C3PointAngle();
    ~C3PointAngle() override = default;

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override;
};
