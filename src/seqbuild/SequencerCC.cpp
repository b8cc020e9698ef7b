/*
 * Runs the colour sequence for two images by keeping a second RF and colour block at index 1 and a
 * second set of variables named "Dual:". Display 0 uses what SequencerColor reads; for display 1,
 * GetVariables reads the second colour box and PRP over the same members, so the inherited colour
 * calculations need not know which image is active. SetupDatablocks sizes the blocks of both
 * images.
 */
#include "seqbuild/SequencerCC.h"

#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

SequencerCC::SequencerCC() : SequencerColor(false) {}

SequencerCC::~SequencerCC() = default;

void SequencerCC::GetVariablesToAssign(std::vector<varAssignments>& assignments) const
{
    SequencerColor::GetVariablesToAssign(assignments);
    VariableUtility::AddAssignment(assignments, "Active Display", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: Color PRP", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: Color Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: BW Image Rect", VARTYPE_RECTANGLE, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: B Image Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(assignments, "Dual: B Focus Boundaries", VARTYPE_ARRAY, ACCESS_WRITE);
}

bool SequencerCC::GetVariables(bool force)
{
    if (!SequencerColor::GetVariables(force))
        return false;
    int& mask = m_updateMask;
    GetVariableInt("Active Display", m_activeDisplay, mask, 0x46, 0);
    if (m_activeDisplay != 1)
        return true;
    GetVariableInt("Dual: Color PRP", m_colorPRP, mask, 0x2, 200);
    ReadImageOf("Dual: BW Image Rect", "Dual: B Image Depth");
    // Used as read: the second box is not made valid.
    GetVariableRect("Dual: Color Rect", m_colorRect, mask, 0x6);
    // A PRP shorter than the line is logged only; the update goes on.
    const int duration = sysutil::CalcLineDuration(m_colorRect.bottom, m_colorSamplingFreq, m_tempoDelayZero);
    if (colorPRPTicks() < duration)
        logError(__func__, __LINE__, L"Color PRP %d is too short for line duration %d", m_colorPRP, duration);
    // Repeated because the base converted the first image's box into these members.
    ConvertColorRect(m_colorRect, m_colorLineRect, m_colorLineSamples);
    return true;
}

void SequencerCC::SetCinePercentages()
{
    // Two images at 0.2 + 0.3 each make up the whole memory.
    for (unsigned image = 0; image < 2; ++image) {
        if (DataBlock* block = DataBlockByType(udtRF, image))
            block->SetMainPercentage(0.2);
        if (DataBlock* block = DataBlockByType(udtColorRF, image))
            block->SetMainPercentage(0.3);
    }
}

void SequencerCC::AddImageSpaces()
{
    SequencerColor::AddImageSpaces();
    m_dataBlocks[udtRF].push_back(std::make_unique<DataBlock>());
    m_dataBlocks[udtColorRF].push_back(std::make_unique<DataBlock>());
}

void SequencerCC::UpdateFocusBoundaries(const std::vector<int>& boundaries)
{
    if (m_activeDisplay != 1) {
        SequencerColor::UpdateFocusBoundaries(boundaries);
        return;
    }
    SetVariableArray("Dual: B Focus Boundaries", boundaries);
    // Boundaries lie between zones, so 2 boundaries make 3 zones.
    m_secondZoneCount = static_cast<int>(boundaries.size()) + 1;
}

bool SequencerCC::SetupDatablocks(bool)
{
    const auto active = static_cast<unsigned>(m_activeDisplay);
    // Both images are set up before the results are joined, so a failure of the first does not
    // leave the second undone, and SynchronizeBlocks finds the sizes it divides by.
    const bool first = SetupBlocks(0, "B Image Rect", "Color Rect", active, m_zoneCount);
    const bool second = SetupBlocks(1, "Dual: BW Image Rect", "Dual: Color Rect", active, m_secondZoneCount);
    return SynchronizeBlocks(4, 0) && first && second;
}
