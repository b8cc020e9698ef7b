#include "Strategy/MLRPStrategy.h"

#include "Strategy/PeriodFloor.h"

#include "variables/CAssignedVariableCollection.h"

#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

void MLRPStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    m_bLine.GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "M LRP", VARTYPE_INTEGER, kReadWrite);
}

void MLRPStrategy::OnCreate()
{
    m_bLine.Bind(m_assignedVariables);
}

void MLRPStrategy::Update(VariableChangeSet& changed, bool)
{
    m_bLine.Read();
    CVariable<int>* period = m_assignedVariables ? m_assignedVariables->WriteInt("M LRP") : nullptr;
    if (!period)
        return;
    // Two line durations in whole µs: 2 × ticks / 40, rounded up.
    PeriodFloor::Raise(*period, sysutil::CeilDivide(m_bLine.GetDuration(), 20), changed);
}
