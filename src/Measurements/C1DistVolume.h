#pragma once

#include "Measurements/CBDistance.h"

// A diameter and the volume of the sphere over it, "Vol", published as a
// formula over the tool's own "DST" so that the framework evaluates it.
class C1DistVolume : public CBDistance {
public:
    C1DistVolume() = default;

    void GetItems(std::vector<CToolItem>& items) const override;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    using CMeasurement::GetDisplays;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.distancevolume"; }

private:
    // π/6: the cube of a diameter in centimetres times it is millilitres.
    double m_volumeFactor = 0.5235987755982988;
};
