#pragma once

#include "seqbuild/SequencerColor.h"

// Colour M: an M line and a colour M line fired an ensemble of times at the
// colour PRP once every M line repetition period, with a 2-D colour box and
// the B image completed in the periods between. One such period is a block.
class SequencerColorM : public SequencerColor {
public:
    SequencerColorM();
    ~SequencerColorM() override;

    void SetCinePercentages() override;
    int GetTGCLine(int line, LineType type, LineType nextType, int zone) const override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    bool GetLineRepetitionParameters(int& bLinesPerBlock, int& lineDuration) override;

    // True when every colour line keeps the colour PRP and ensemble and the
    // M line the M LRP; the first fault is logged.
    bool raylineTableCorrect(const std::vector<SeqRLPrms>& records) const;

    int m_mBlocks = 1;
    // Colour PRP periods per M LRP, and colour groups per block of them.
    int m_slots = 0;
    int m_groupsPerBlock = 0;
    int m_interleave = 0;

private:
    bool repetitionParameters(int& slots, int& interleave, int& lineDuration);
};
