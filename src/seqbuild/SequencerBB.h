#pragma once

#include "seqbuild/SequencerB.h"

// Two B images. Dual: side by side, the active display acquired live with
// its own rectangle, depth and focal zones. Biplane: both planes of a
// biplane probe in every frame, the second plane's elements numbered after
// the first's, each plane into its own data block.
class SequencerBB : public SequencerB {
public:
    explicit SequencerBB(int biplane);
    ~SequencerBB() override;

    void GetVariablesToAssign(std::vector<varAssignments>& assignments) const override;
    bool GetVariables(bool force) override;
    int GetMaxFrameIndex() const override { return 16000; }
    bool SetupDatablocks(bool force) override;
    void AddImageSpaces() override;
    bool CalcSequencingTable(bool force) override;
    void CalcFocusTable() override;
    void CalcShootTable() override;
    void UpdateFocusBoundaries(const std::vector<int>& boundaries) override;

    bool isBiplane() const { return m_biplane != 0; }

    int m_activeDisplay = 0;
    int m_zoneCounts[2] = {1, 1};
    uint8_t m_biplane = 0;

protected:
    // Reads the active display's rectangle and depth into the B members and
    // marks what their change asks for.
    void ReadDisplayImage(const char* rectVariable, const char* depthVariable);
};
