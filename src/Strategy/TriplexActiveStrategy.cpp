#include "Strategy/TriplexActiveStrategy.h"

#include "variables/CAssignedVariableCollection.h"

#include "actions/ActionState.h"
#include "sysutil/VariableUtility.h"

namespace {

enum TriplexAction { ToggleTriplex = 0, ToggleMonoColor = 1 };
enum Running { ImageRuns = 0, DopplerRuns = 1, BothRun = 2 };

const wchar_t* const kTriplexActiveStrategySender = L"Triplex";
constexpr ActionStateType kTriplexCheck = ActionStateType(1);
constexpr ActionStateType kTriplexVisible = ActionStateType(2);
constexpr ActionStateType kTriplexEnable = ActionStateType(3);

int nextActive(int enable, int active)
{
    if (enable != 0)
        return active == DopplerRuns ? ImageRuns : active == BothRun ? DopplerRuns : BothRun;
    return active == DopplerRuns ? ImageRuns : DopplerRuns;
}

} // namespace

void TriplexActiveStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Enable", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "Active", VARTYPE_INTEGER, kReadWrite);
}

void TriplexActiveStrategy::Update(VariableChangeSet& changed, bool)
{
    bool enableChanged = false;
    m_enable = GetIntVariable("Enable", 0, m_enable, &enableChanged, nullptr);
    ActionState::Signal(ActionStateInfo(kTriplexActiveStrategySender, kTriplexCheck), m_enable);

    const CVariable<int>* enable = m_assignedVariables ? m_assignedVariables->ReadInt("Enable") : nullptr;
    const bool canEnable = enable && enable->CanSetValue(1);
    ActionState::Signal(ActionStateInfo(kTriplexActiveStrategySender, kTriplexEnable), canEnable ? 1 : 0);
    ActionState::Signal(ActionStateInfo(kTriplexActiveStrategySender, kTriplexVisible), canEnable ? 1 : 0);

    m_active = GetIntVariable("Active", -1, 0, nullptr, nullptr);
    if (!enableChanged)
        return;
    // Switching triplex on runs both acquisitions; switching it off keeps
    // the Doppler running.
    if (m_enable != 0 && m_active != BothRun) {
        m_active = BothRun;
        UpdateVariable("Active", m_active, &changed);
    } else if (m_enable == 0 && m_active == BothRun) {
        m_active = DopplerRuns;
        UpdateVariable("Active", m_active, &changed);
    }
}

bool TriplexActiveStrategy::DoAction(int action, int32_t)
{
    switch (action) {
    case ToggleTriplex:
        return UpdateVariable("Enable", m_enable == 0 ? 1 : 0, nullptr);
    case ToggleMonoColor:
        return UpdateVariable("Active", nextActive(m_enable, m_active), nullptr);
    default:
        return false;
    }
}
