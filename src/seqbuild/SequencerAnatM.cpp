/*
 * Extends the B sequence with the settings of an anatomical M line and one extra data block for
 * it. The settings are read after the B variables, and the sample count among them becomes the
 * line size when SetupDatablocks prepares the block.
 */
#include "seqbuild/SequencerAnatM.h"

#include "sysutil/VariableUtility.h"

namespace {

const char* const kNames[] = {"M Anatomical Pos X", "M Anatomical Pos Y", "M Anatomical Angle",
                              "M Anatomical Samples", "Image Flip"};

} // namespace

void SequencerAnatM::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerB::GetVariablesToAssign(assignments);
    for (const char* name : kNames)
        VariableUtility::AddAssignment(assignments, name, VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerAnatM::GetVariables(bool force)
{
    if (!SequencerB::GetVariables(force))
        return false;
    // Paired with kNames by position, and the loop below takes its length from kNames, so a new
    // name needs its member at the same place here.
    int* const members[] = {&m_anatomicalPosX, &m_anatomicalPosY, &m_anatomicalAngle, &m_anatomicalSamples,
                            &m_imageFlip};
    for (size_t i = 0; i < std::size(kNames); ++i)
        GetVariableInt(kNames[i], *members[i], m_updateMask, 0x2, 0);
    return true;
}

int SequencerAnatM::GetMaxFrameIndex() const
{
    return 16000;
}

void SequencerAnatM::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtMPre].push_back(std::make_unique<DataBlock>());
}

bool SequencerAnatM::SetupDatablocks(bool force)
{
    if (!SequencerB::SetupDatablocks(force))
        return false;
    // Without a block the setup is skipped, but the blocks are still synchronised.
    if (DataBlock* block = DataBlockByType(udtMPre, 0)) {
        block->SetupFrames().SetLines(1).SetLineSize(static_cast<uint32_t>(m_anatomicalSamples));
        block->SetActive(false);
    }
    return SynchronizeBlocks(2147483647, 0);
}
