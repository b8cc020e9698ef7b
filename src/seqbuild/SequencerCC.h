#pragma once

#include "seqbuild/SequencerColor.h"

// Two colour images side by side, each with its own B rectangle, colour box
// and focal zones; the active display is acquired live and its variables
// feed the colour tables.
class SequencerCC : public SequencerColor {
public:
    SequencerCC();
    ~SequencerCC() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    void SetCinePercentages() override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    void UpdateFocusBoundaries(const std::vector<int>& boundaries) override;

    int m_activeDisplay = 0;
    int m_secondZoneCount = 1;
};
