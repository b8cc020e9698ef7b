#pragma once

#include "variables/VariableReader.h"

#include "sysutil/URect.h"
#include "sysutil/VariableTypes.h"

#include <vector>

class CAssignedVariableCollection;

// How long one B (or colour) line lasts on the hardware, in 25 ns ticks,
// read through the bindings of the strategy that owns it.
class BLineDuration : public VariableReader {
public:
    // Appends, without clearing; the tempo delay only when not declared yet.
    virtual void GetVariablesToAssign(std::vector<varAssignments>& list) const;
    // The owner's bindings; they must outlive the reads.
    void Bind(CAssignedVariableCollection* variables) { m_assignedVariables = variables; }

    void Read();
    int GetDuration() const;

    // Declares the tempo delay unless the list already does, so that an
    // owner holding both line helpers declares it once.
    static void AddTempoDelay(std::vector<varAssignments>& list);
    static constexpr const char* kTempoDelay = "B tempo delay zero value";

private:
    int m_samplingFreq = 0;
    int m_tempoDelayZero = 0;
    // Its bottom is the sample count of a line.
    URect m_imageRect;
    int m_accumulator = 1;
};
