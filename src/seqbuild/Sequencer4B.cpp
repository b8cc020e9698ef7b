/*
 * Runs the B sequence for four displays, one of them live, on top of the dual sequencer.
 * GetVariables picks the active display and reads that display's rectangle and depth into the
 * shared B members. UpdateFocusBoundaries records the zone count of the active display alone, and
 * SetupDatablocks sets up the blocks of all four from the counts kept so far.
 */
#include "seqbuild/Sequencer4B.h"

#include "sysutil/VariableUtility.h"

#include <climits>

namespace {

constexpr int kDisplays = 4;

// The row is the display number, and zoneCountOf has to keep the same order.
const Sequencer4B::Display kDisplayTable[kDisplays] = {
    {"B Image Rect", "B Image Depth", "B Focus Boundaries"},
    {"Dual: BW Image Rect", "Dual: B Image Depth", "Dual: B Focus Boundaries"},
    {"Quad1: BW Image Rect", "Quad1: B Image Depth", "Quad1: B Focus Boundaries"},
    {"Quad2: BW Image Rect", "Quad2: B Image Depth", "Quad2: B Focus Boundaries"},
};

int displayIndex(int display)
{
    return display >= 0 && display < kDisplays ? display : 0;
}

} // namespace

Sequencer4B::Sequencer4B() : SequencerBB(0) {}

Sequencer4B::~Sequencer4B() = default;

const Sequencer4B::Display& Sequencer4B::DisplayOf(int display)
{
    return kDisplayTable[displayIndex(display)];
}

// Returns a reference so that UpdateFocusBoundaries can store a count in the same place where
// SetupDatablocks reads it back. Displays 0 and 1 use the inherited array.
int& Sequencer4B::zoneCountOf(int display)
{
    switch (displayIndex(display)) {
    case 1: return m_zoneCounts[1];
    case 2: return m_quad1ZoneCount;
    case 3: return m_quad2ZoneCount;
    default: return m_zoneCounts[0];
    }
}

void Sequencer4B::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerBB::GetVariablesToAssign(assignments);
    VariableUtility::AddAssignment(assignments, "Quad1: BW Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Quad2: BW Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Quad1: B Image Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Quad2: B Image Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Quad1: B Focus Boundaries", VARTYPE_ARRAY, ACCESS_WRITE);
    VariableUtility::AddAssignment(assignments, "Quad2: B Focus Boundaries", VARTYPE_ARRAY, ACCESS_WRITE);
}

bool Sequencer4B::GetVariables(bool force)
{
    if (!SequencerBB::GetVariables(force))
        return false;
    GetVariableInt("Active Display", m_activeDisplay, m_updateMask, 0x42, 0);
    const Display& display = DisplayOf(m_activeDisplay);
    // Has to follow the base read, because it replaces the image held in the B members with the
    // active display's own.
    ReadImageOf(display.rect, display.depth);
    return true;
}

void Sequencer4B::UpdateFocusBoundaries(const std::vector<int>& boundaries)
{
    SetVariableArray(DisplayOf(m_activeDisplay).boundaries, boundaries);
    // Two boundaries make three zones, and an empty list still makes one.
    zoneCountOf(m_activeDisplay) = static_cast<int>(boundaries.size()) + 1;
    if (displayIndex(m_activeDisplay) == 0)
        m_zoneCount = m_zoneCounts[0];
}

void Sequencer4B::AddImageSpaces()
{
    SequencerBB::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
}

bool Sequencer4B::SetupDatablocks(bool)
{
    // A display outside the four is display 0, whose block is then live.
    const auto active = static_cast<unsigned>(displayIndex(m_activeDisplay));
    bool ok = true;
    // The call stands left of &&, so a display that fails does not keep the later ones from being
    // set up.
    for (int display = 0; display < kDisplays; ++display)
        ok = SetupDatablock(static_cast<unsigned>(display), kDisplayTable[display].rect, active, zoneCountOf(display),
                            1) &&
             ok;
    return SynchronizeBlocks(INT_MAX, active) && ok;
}
