#include "Strategy/ColorMRatioStrategy.h"

#include "Strategy/PeriodFloor.h"

#include "variables/CAssignedVariableCollection.h"

#include "sysutil/VariableUtility.h"

void ColorMRatioStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Ratio", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "Ensemble", VARTYPE_INTEGER, ACCESS_READ);
}

void ColorMRatioStrategy::Update(VariableChangeSet& changed, bool)
{
    CVariable<int>* ratio = m_assignedVariables ? m_assignedVariables->WriteInt("Ratio") : nullptr;
    if (!ratio)
        return;
    const int ensemble = GetIntVariable("Ensemble", 0, 0, nullptr, nullptr);
    PeriodFloor::Raise(*ratio, 2 * std::int64_t{ensemble}, changed);
}
