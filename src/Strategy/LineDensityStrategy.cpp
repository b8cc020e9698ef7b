#include "Strategy/LineDensityStrategy.h"

void LineDensityStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
}

void LineDensityStrategy::Update(VariableChangeSet&, bool) {}
