#pragma once

#include "Measurements/CBDistance.h"
#include "Measurements/CEllipsoidRenderer.h"
#include "Measurements/EllipseGeometry.h"

// The volume of the sphere over a diameter, drawn as an ellipsoid sketch.
class CSphereVolume : public CBDistance {
public:
    CSphereVolume();
    ~CSphereVolume() override = default;

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;

    // 4π/3 as single precision had it; stored volumes were made with it.
    static constexpr double kVolumeFactor = 4.188790321350098;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.spherevolume"; }
    // Publishes "VOL" = b² × a × the factor from the two half-axes.
    void PublishVolume(CValue a, CValue b);

    EllipseGeometry m_outline;
    CEllipsoidRenderer m_renderer;
};
