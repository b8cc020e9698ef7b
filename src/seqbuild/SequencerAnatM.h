#pragma once

#include "seqbuild/SequencerB.h"

// Anatomical M-mode: the hardware acquires plain B frames; the M line is
// cut from them later, so its block of one line per frame stays inactive.
class SequencerAnatM : public SequencerB {
public:
    SequencerAnatM() = default;
    ~SequencerAnatM() override = default;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    int GetMaxFrameIndex() const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;

    int m_anatomicalAngle = 0;
    int m_anatomicalPosX = 0;
    int m_anatomicalPosY = 0;
    int m_anatomicalSamples = 0;
    int m_imageFlip = 0;
};
