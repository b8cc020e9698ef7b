#pragma once

#include "Measurements/CBDistance.h"
#include "Measurements/VertexChainTool.h"

// A polyline of any number of calipers; "DST" is the summed segment length.
class CMultiLineDistance : public VertexChainTool<CBDistance> {
public:
    CMultiLineDistance() = default;

    void Draw(CDC* dc, bool mask) override { DrawChain(dc, mask, false); }
    void GetItems(std::vector<CToolItem>& items) const override;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.multilinedistance"; }
};
