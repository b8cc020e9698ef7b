#pragma once

#include "Measurements/DopplerTraceTool.h"

// The velocity envelope of one heart cycle drawn as a polyline through
// calipers set left to right over the spectrum.
class CSpectrumTracePoints : public DopplerTraceTool {
public:
    CSpectrumTracePoints();

    void Move(const UPoint& point) override;
    bool ManualFinish() override { return GetCalMoving() != -1; }
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    bool IsComplete() const override { return GetCaliperCount() >= 3; }
    bool GoBack() override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.spectrumptbypt"; }

private:
    std::vector<UPoint> CaliperLine() const;
    // Puts the pointer back between the active caliper's neighbours.
    void KeepBetweenNeighbours(const UPoint& point);
};
