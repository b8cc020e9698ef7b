#pragma once

#include "Measurements/CTraceArea.h"

// The trace capture measured as an open path.
class CCurvedDistance : public CTraceArea {
public:
    CCurvedDistance() : CTraceArea(false) {}

    void GetItems(std::vector<CToolItem>& items) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.curvedistance"; }
    bool DrawsClosingLine() const override { return false; }
};
