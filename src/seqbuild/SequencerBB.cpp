/*
 * Extends the single B image sequence to two images, in one of two schemes fixed at construction.
 * In dual mode one display is live: its rectangle and depth are read in, and the base class builds
 * the tables for that image alone. In biplane mode the focus, shoot and sequence tables run over
 * two planes, and the plane number must agree between them because entries are looked up by it.
 * Both schemes use two RF blocks, sized from a zone count kept per image.
 */
#include "seqbuild/SequencerBB.h"

#include "hwdriver/DmaControllerBase.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <climits>

SequencerBB::SequencerBB(int biplane) : m_biplane(biplane != 0 ? 1 : 0) {}

SequencerBB::~SequencerBB() = default;

void SequencerBB::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerB::GetVariablesToAssign(assignments);
    if (!isBiplane()) {
        VariableUtility::AddAssignment(assignments, "Active Display", VARTYPE_INTEGER, ACCESS_READ);
        VariableUtility::AddAssignment(assignments, "Dual: BW Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
        VariableUtility::AddAssignment(assignments, "Dual: B Image Depth", VARTYPE_INTEGER, ACCESS_READ);
    }
    VariableUtility::AddAssignment(assignments, "Dual: B Focus Boundaries", VARTYPE_ARRAY, ACCESS_WRITE);
}

bool SequencerBB::GetVariables(bool force)
{
    if (!SequencerB::GetVariables(force))
        return false;
    if (isBiplane())
        return true;
    // The display is read first because it decides which rectangle and depth are loaded.
    GetVariableInt("Active Display", m_activeDisplay, m_updateMask, 0x56, 0);
    if (m_activeDisplay != 0)
        ReadImageOf("Dual: BW Image Rect", "Dual: B Image Depth");
    else
        ReadImageOf("B Image Rect", "B Image Depth");
    return true;
}

void SequencerBB::UpdateFocusBoundaries(const std::vector<int>& boundaries)
{
    // Boundaries lie between zones, so two boundaries make three zones and an empty list makes
    // one.
    const int zones = static_cast<int>(boundaries.size()) + 1;
    // In dual mode only the live image's count changes; the other keeps its own, which
    // SetupDatablocks still needs to size its block.
    if (isBiplane() || m_activeDisplay != 1) {
        SequencerB::UpdateFocusBoundaries(boundaries);
        m_zoneCounts[0] = zones;
    }
    if (isBiplane() || m_activeDisplay == 1) {
        SetVariableArray("Dual: B Focus Boundaries", boundaries);
        m_zoneCounts[1] = zones;
    }
}

void SequencerBB::AddImageSpaces()
{
    SequencerB::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
}

bool SequencerBB::SetupDatablocks(bool)
{
    // Each biplane block is passed its own index as the active one, so both are marked active. In
    // dual mode only the live display's block is.
    if (isBiplane())
        return SetupDatablock(0, "B Image Rect", 0, m_zoneCounts[0], 1) &&
               SetupDatablock(1, "B Image Rect", 1, m_zoneCounts[1], 1) && SynchronizeBlocks(INT_MAX, 0);
    const auto active = static_cast<unsigned>(m_activeDisplay);
    return SetupDatablock(0, "B Image Rect", active, m_zoneCounts[0], 1) &&
           SetupDatablock(1, "Dual: BW Image Rect", active, m_zoneCounts[1], 1) && SynchronizeBlocks(INT_MAX, active);
}

void SequencerBB::CalcFocusTable()
{
    if (!isBiplane()) {
        SequencerB::CalcFocusTable();
        return;
    }
    if (!m_probe || !m_focusTable)
        return;
    m_focusTable->deleteAll();
    Focus::focusInfo info = BFocusInfo();
    UseRxWindow(info, 0);
    // The second plane starts where the first one's elements end: with 128 elements its line
    // centres move up by 128.
    for (int plane = 0; plane < 2; ++plane)
        AddBFocusLines(info, plane, 0, plane * elementCount());
    if (m_useSecondRxCurve != 0 && m_identicalLines > 1) {
        UseRxWindow(info, 1);
        AddBFocusLines(info, 0, 1, 0);
    }
    m_focusTable->buildDataTableToLoad(1);
}

void SequencerBB::CalcShootTable()
{
    if (!isBiplane()) {
        SequencerB::CalcShootTable();
        return;
    }
    if (!m_shootTable)
        return;
    Shoot::shootInfo info = RestartShootTable();
    // A step of zero would never reach the right edge.
    const int step = std::max(1, m_mla);
    for (int plane = 0; plane < 2; ++plane)
        for (int line = m_lineRect.left; line <= m_lineRect.right; line += step)
            AddBShoots(info, line, LineRF, plane, plane * elementCount(), 0);
}

bool SequencerBB::CalcSequencingTable(bool force)
{
    if (!isBiplane())
        return SequencerB::CalcSequencingTable(force);
    if (!Sequencer::CalcSequencingTable(force))
        return false;
    std::vector<SeqRLPrms> records;
    const int step = std::max(1, m_mla);
    for (int plane = 0; plane < 2; ++plane) {
        // Each plane's lines go to its own block, told apart by the header id.
        if (m_dmaController)
            m_dmaController->selectBlock(plane);
        m_headerId = plane;
        for (int line = m_lineRect.left; line < m_lineRect.right; line += step)
            AddRFLine(records, line, plane, false, -1);
        // The right edge is fired on its own, so it stays in the frame when the step misses it: 0
        // to 10 in steps of 4 gives 0, 4, 8 and 10.
        AddRFLine(records, m_lineRect.right, plane, false, -1);
    }
    return FinishFrame(records);
}
