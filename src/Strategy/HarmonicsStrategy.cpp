#include "Strategy/HarmonicsStrategy.h"

#include "actions/ActionState.h"
#include "sysutil/VariableUtility.h"

#include <string>

namespace {

const ActionStateInfo kVisible(L"Pulse Inversion", ActionStateType(2));
const ActionStateInfo kCheck(L"Pulse Inversion", ActionStateType(1));

} // namespace

void HarmonicsStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Accumulator", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "B Image", VARTYPE_STRING, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Harmonics Type", VARTYPE_STRING, ACCESS_WRITE);
    VariableUtility::AddAssignment(list, "Allow Toggle", VARTYPE_BOOLEAN, ACCESS_READ);
}

void HarmonicsStrategy::Update(VariableChangeSet& changed, bool)
{
    m_accumulator = GetIntVariable("Accumulator", 1, 0, nullptr, nullptr);
    const bool pulseInversion = m_accumulator > 1;
    UpdateVariable("Harmonics Type", std::wstring(pulseInversion ? L"pulse inversion" : L"tissue"), &changed);
    // Only the harmonic presets can be imaged with pulse inversion.
    const bool allowed =
        GetBoolVariable("Allow Toggle", false, false, nullptr) && GetStringVariable("B Image", L"").starts_with(L"Har");
    ActionState::Signal(kVisible, allowed ? 1 : 0);
    ActionState::Signal(kCheck, pulseInversion ? 1 : 0);
}

bool HarmonicsStrategy::DoAction(int action, int32_t)
{
    if (action != 0)
        return false;
    return UpdateVariable("Accumulator", m_accumulator > 1 ? 1 : 2, nullptr);
}
