#include "Strategy/CompoundStrategy.h"

#include "Strategy/TrackerStatus.h"

#include "actions/ActionState.h"
#include "variables/CAssignedVariableCollection.h"

#include "sysutil/VariableUtility.h"

namespace {

// The organ-registration control of the tracking feature shows only on an
// ordinary level while the tracker tracks.
const ActionStateInfo kOrganRegistration(L"GPS", ActionStateType(2), L"GPS Organ Reg");

bool IsBrilvo(const std::wstring& level)
{
    return level.find(L"Brilvo") != std::wstring::npos;
}

} // namespace

void CompoundStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Compound Level", VARTYPE_STRING, kReadWrite);
}

void CompoundStrategy::FillLevels()
{
    if (!m_plainLevel.empty() && !m_brilvoLevel.empty())
        return;
    const CVariable<std::wstring>* level = m_assignedVariables ? m_assignedVariables->ReadString("Compound Level")
                                                               : nullptr;
    if (!level)
        return;
    std::vector<std::wstring> allowed;
    std::wstring first;
    std::wstring last;
    level->GetRangeStarts(allowed, first, last);
    for (const std::wstring& value : allowed) {
        if (m_plainLevel.empty() && !IsBrilvo(value))
            m_plainLevel = value;
        if (m_brilvoLevel.empty() && IsBrilvo(value))
            m_brilvoLevel = value;
    }
}

void CompoundStrategy::Update(VariableChangeSet&, bool)
{
    const std::wstring level = GetStringVariable("Compound Level", L"");
    if (!IsBrilvo(level))
        m_plainLevel = level;
    FillLevels();
}

bool CompoundStrategy::DoAction(int action, int32_t)
{
    FillLevels();
    if (m_plainLevel.empty() || m_brilvoLevel.empty())
        return false;
    if (action == 0) {
        ActionState::Signal(kOrganRegistration, 0);
        UpdateVariable("Compound Level", m_brilvoLevel, nullptr);
    } else if (action == 1) {
        const bool leaving = IsBrilvo(GetStringVariable("Compound Level", L""));
        ActionState::Signal(kOrganRegistration, leaving && TrackerStatus::IsTracking() ? 1 : 0);
        UpdateVariable("Compound Level", leaving ? m_plainLevel : m_brilvoLevel, nullptr);
    }
    return true;
}
