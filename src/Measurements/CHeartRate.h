#pragma once

#include "Measurements/CaliperPairTool.h"

// Two vertical calipers on a sweeping display; the interval between their
// columns spans "HRBeats" heartbeats and gives the heart rate "HR".
class CHeartRate : public CaliperPairTool {
public:
    CHeartRate();

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.heartrate"; }
    // The interval between the calipers' columns in seconds.
    float Interval() const { return ColumnsToSeconds(GetCaliperPt(0).x - GetCaliperPt(1).x); }

    int32_t m_beats = 1;
};
