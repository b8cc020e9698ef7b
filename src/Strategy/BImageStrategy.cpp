#include "Strategy/BImageStrategy.h"

#include "Strategy/BModeFamily.h"

#include "sysutil/VariableUtility.h"

#include <utility>

namespace {

const std::wstring kGeneral = L"General";
const std::wstring kHarRes = L"Har-Res";
const std::wstring kResolution = L"Resolution";

// Pulse inversion outside the B family images at the fundamental: the
// harmonic presets give way to their nearest fundamental counterpart, every
// other preset to the general one. The strategy runs again on its own write,
// so a preset this mapping gives must map to itself.
std::wstring FundamentalPreset(const std::wstring& preset)
{
    if (preset == kHarRes || preset == kResolution)
        return kResolution;
    return kGeneral;
}

} // namespace

void BImageStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Mode", VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "B Image", VARTYPE_STRING, kReadWrite);
}

void BImageStrategy::OnStateChange(ESystemStateChange code, bool)
{
    if (code == BModeFamily::kForgetRemembered)
        m_savedBImage.clear();
}

void BImageStrategy::Update(VariableChangeSet& changed, bool)
{
    const imagingMode mode = BModeFamily::ModeOf(GetStringVariable("Mode", L""));
    const imagingMode previous = std::exchange(m_mode, mode);
    if (BModeFamily::Contains(mode)) {
        if (mode != previous && !m_savedBImage.empty())
            UpdateVariable("B Image", m_savedBImage, &changed);
        else
            m_savedBImage = GetStringVariable("B Image", L"");
        return;
    }
    if (GetIntVariable("Accumulator", 1, 0, nullptr, nullptr) > 1)
        UpdateVariable("B Image", FundamentalPreset(GetStringVariable("B Image", L"")), &changed);
}
