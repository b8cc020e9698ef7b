#pragma once

#include "Measurements/CaliperPairTool.h"

// Two calipers on the spectrum: caliper 0 the peak systolic velocity "PSV",
// caliper 1 the end-diastolic velocity "EDV", and over the two the formulas
// "RI", "SD", "PSVPG" and "EDVPG".
class CVelocity2Mmt : public CaliperPairTool {
public:
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.velocity2"; }

private:
    CValue Stored(const wchar_t* name) const;
};
