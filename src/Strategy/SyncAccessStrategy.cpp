#include "Strategy/SyncAccessStrategy.h"

#include "actions/ActionState.h"
#include "sysutil/VariableUtility.h"

namespace {

struct TriggerButton {
    const char* variable;
    const wchar_t* method;
    const wchar_t* label;
};

// Input first: the order the buttons are shown and hidden in.
constexpr TriggerButton kButtons[] = {
    {"trigger in", L"Update Input Trigger Button", L"Trigger In"},
    {"trigger out", L"Update Output Trigger Button", L"First Trigger Out"},
    {"trigger out 2", L"Update Output Trigger Button 2", L"Second Trigger Out"},
};

constexpr const wchar_t* kSender = L"Sync Meddler";

void PublishValue(const VariableReader& reader, const TriggerButton& button)
{
    ActionState::Signal(ActionStateInfo(kSender, ActionStateType(0), button.method), button.label,
                        reader.GetIntVariable(button.variable, -1, 0, nullptr, nullptr));
}

} // namespace

void SyncAccessStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    for (const TriggerButton& button : kButtons)
        VariableUtility::AddAssignment(list, button.variable, VARTYPE_INTEGER, kReadWrite);
}

void SyncAccessStrategy::Update(VariableChangeSet&, bool)
{
    for (const TriggerButton& button : kButtons)
        PublishValue(*this, button);
}

bool SyncAccessStrategy::DoAction(int action, int32_t)
{
    if (action == 0 || action == 1) {
        for (const TriggerButton& button : kButtons)
            ActionState::Signal(ActionStateInfo(kSender, ActionStateType(2), button.method), action == 0 ? 1 : 0);
        return true;
    }
    if (action < 2 || action > 7)
        return false;
    const TriggerButton& button = kButtons[(action - 2) / 2];
    const bool up = action % 2 == 0;
    const bool stepped = up ? Increment(button.variable, false, nullptr) : Decrement(button.variable, false, nullptr);
    PublishValue(*this, button);
    return stepped;
}
