#pragma once

#include "Measurements/VertexChainTool.h"

// A polygon whose vertices are the calipers; "AR" and "CIR" of the closed
// polygon once it has three vertices.
class CPointsArea : public VertexChainTool<CMeasurement> {
public:
    CPointsArea() { m_drawLines = true; }

    // The closing edge only once no vertex is active.
    void Draw(CDC* dc, bool mask) override { DrawChain(dc, mask, GetCalMoving() == -1); }
    void Move(const UPoint& point) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override { return GetCaliperCount() >= 3; }

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.pointbypoint"; }
};
