/*
 * Adapts the compounded B sequence to two displays of which one is live. The active display
 * decides which image settings are read and which zone count and boundary variable are updated.
 * Both blocks are sized on each setup, the idle one from the zone count it last had, and they are
 * then synchronised on the active one.
 */
#include "seqbuild/SequencerBBX.h"

#include "sysutil/VariableUtility.h"

#include <climits>

SequencerBBX::SequencerBBX() = default;

SequencerBBX::~SequencerBBX() = default;

void SequencerBBX::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerBX::GetVariablesToAssign(assignments);
    VariableUtility::AddAssignment(assignments, "Active Display", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: BW Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: B Image Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: B Focus Boundaries", VARTYPE_ARRAY, ACCESS_WRITE);
    VariableUtility::AddAssignment(assignments, "Dual Brilvo Steer Side", VARTYPE_INTEGER, ACCESS_READ);
}

bool SequencerBBX::GetVariables(bool force)
{
    const bool result = SequencerBX::GetVariables(force);
    GetVariableInt("Active Display", m_activeDisplay, m_updateMask, 0x42, 0);
    if (m_activeDisplay == 0)
        return result;
    SequencerB::GetVariables(force);
    // The second display's rectangle and depth are read last, so that they stand over what the
    // earlier reads left.
    ReadImageOf("Dual: BW Image Rect", "Dual: B Image Depth");
    GetVariableInt("Dual Brilvo Steer Side", m_steerSide, m_updateMask, 0xe, 0);
    return result;
}

void SequencerBBX::UpdateFocusBoundaries(const std::vector<int>& boundaries)
{
    if (m_activeDisplay != 1) {
        SequencerBX::UpdateFocusBoundaries(boundaries);
        return;
    }
    SetVariableArray("Dual: B Focus Boundaries", boundaries);
    m_secondZoneCount = static_cast<int>(boundaries.size()) + 1;
}

void SequencerBBX::AddImageSpaces()
{
    SequencerBX::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
}

bool SequencerBBX::SetupDatablocks(bool)
{
    // The angle count becomes the frames per sequence, so five angles give blocks of five frames;
    // without angles there is nothing to size.
    if (m_numAngles <= 0)
        return false;
    const auto frames = static_cast<unsigned>(m_numAngles);
    const auto active = static_cast<unsigned>(m_activeDisplay);
    return SetupDatablock(0, "B Image Rect", active, m_zoneCount, frames) &&
           SetupDatablock(1, "Dual: BW Image Rect", active, m_secondZoneCount, frames) &&
           SynchronizeBlocks(INT_MAX, active);
}
