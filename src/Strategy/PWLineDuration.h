#pragma once

#include "variables/VariableReader.h"

#include "sysutil/VariableTypes.h"

#include <vector>

class CAssignedVariableCollection;

// How long one pulsed-Doppler line lasts on the hardware at a given pulse
// repetition period (µs), in 25 ns ticks, read through the bindings of the
// strategy that owns it.
class PWLineDuration : public VariableReader {
public:
    // Appends, without clearing; the tempo delay only when not declared yet.
    virtual void GetVariablesToAssign(std::vector<varAssignments>& list) const;
    // The owner's bindings; they must outlive the reads.
    void Bind(CAssignedVariableCollection* variables) { m_assignedVariables = variables; }

    void Read();
    // 40 MHz samples spanned by the sample volume.
    int GetGateSamples() const;
    // A period of 0 or below allows the longest burst, "PW Max Pulses".
    int GetLineDuration(int prp, int samples) const;
    int GetDuration(int prp) const { return GetLineDuration(prp, GetGateSamples()); }
    int GetMonoSamples(int n) const;

    int GetGateStart() const { return m_gateStart; }
    int GetGateSize() const { return m_gateSize; }
    int GetSoundVelocity() const { return m_soundVelocity; }
    int GetTempoDelay() const { return m_tempoDelayZero; }

private:
    int m_soundVelocity = 0;
    int m_gateStart = 0;
    int m_gateSize = 0;
    // A power-of-two exponent.
    int m_decimation = 1;
    int m_tempoDelayZero = 0;
    int m_txFreq = 0;
    int m_maxPulses = 15;
};
