#pragma once

#include "Measurements/CHeartRate.h"

// The interval "TM" between two vertical calipers on a sweeping display.
class CTimeMmt : public CHeartRate {
public:
    void GetItems(std::vector<CToolItem>& items) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.time"; }
};
