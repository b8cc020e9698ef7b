#pragma once

#include "seqbuild/SequencerBX.h"

// Two compounded B images side by side; the active display is acquired
// live, each image with its own rectangle, depth, focal zones and block.
class SequencerBBX : public SequencerBX {
public:
    SequencerBBX();
    ~SequencerBBX() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    void UpdateFocusBoundaries(const std::vector<int>& boundaries) override;

    int m_activeDisplay = 0;
    int m_secondZoneCount = 1;
};
