#pragma once

#include "Zones/CZone.h"

// The target of the Doppler commands: steering of the gate and the colour
// box, inversion, baselines, transmit frequencies, wall filters and colour
// priority. On every update it keeps the flow direction when the steering
// crosses to the other side, and publishes the baselines, the priority and
// the two invert states. It draws nothing of its own.
class CZoneDopplerControl : public CZone {
public:
    explicit CZoneDopplerControl(const ZoneInfo& info);

    // Codes 0 to 21; the value is not used.
    void DoAction(int code, long value) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

protected:
    void UpdateZone(bool force) override;

private:
    bool Frozen() const;
    // No probe counts as a probe that is not phased.
    static bool PhasedArray();
    static void RunCommand(int action);
    void Steer(bool up, int mode);
    void MoveBaseline(const char* id, bool up, bool clearsMeasurements);
    void InvertColor(int mode);
    void PublishStates() const;

    int m_correctionAngle = -1;
    int m_pwSteerSide = 0;
    int m_colorSteerSide = 0;
};
