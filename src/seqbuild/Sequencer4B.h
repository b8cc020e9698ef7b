#pragma once

#include "seqbuild/SequencerBB.h"

// Four B images side by side, one live at a time: a dual sequencer whose
// active display may also be the third or fourth image. Every display keeps
// its own data block, so the frozen images stay in memory.
class Sequencer4B : public SequencerBB {
public:
    // The variables of one display.
    struct Display {
        const char* rect;
        const char* depth;
        const char* boundaries;
    };

    Sequencer4B();
    ~Sequencer4B() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    void UpdateFocusBoundaries(const std::vector<int>& boundaries) override;

    // Displays outside 0 to 3 are display 0.
    static const Display& DisplayOf(int display);

    int m_quad1ZoneCount = 1;
    int m_quad2ZoneCount = 1;

private:
    int& zoneCountOf(int display);
};
