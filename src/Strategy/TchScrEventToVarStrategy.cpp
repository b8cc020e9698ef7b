#include "Strategy/TchScrEventToVarStrategy.h"

#include "sysutil/VariableUtility.h"

void TchScrEventToVarStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "touchCoordinates", VARTYPE_POINT, kReadWrite);
}

void TchScrEventToVarStrategy::Update(VariableChangeSet&, bool) {}

bool TchScrEventToVarStrategy::DoAction(int action, int32_t value)
{
    if (action != 0)
        return false;
    const auto packed = static_cast<uint32_t>(value);
    const UPoint point(static_cast<int>(packed & 0xFFFFu), static_cast<int>(packed >> 16));
    return UpdateVariable("touchCoordinates", point, nullptr);
}
