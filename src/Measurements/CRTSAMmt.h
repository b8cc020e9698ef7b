#pragma once

#include "Measurements/DopplerTraceTool.h"

// The live trace tool: the framework recomputes it once a second over the
// whole displayed sweep, and it reports the most recent heart cycle that
// ends before the sweep's current line. The operator never places it.
class CRTSAMmt : public DopplerTraceTool {
public:
    CRTSAMmt();

    void Move(const UPoint&) override {}
    void Trigger() override {}
    void Finish() override {}
    void GetItems(std::vector<CToolItem>& items) const override;
    bool IsComplete() const override { return false; }
    void DrawArrows(CDC* dc, CRect rect) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.autotrace"; }

private:
    // The last cycle that ends before the current line, else cycle 0.
    int ChosenCycle(const CDopplerTrace& trace) const;
};
