#include "Strategy/PeriodFloor.h"

#include "variables/CVariable.h"

void PeriodFloor::Raise(CVariable<int>& variable, std::int64_t floor, VariableChangeSet& changed)
{
    while (variable.GetValue() < floor && variable.TestDecrement(false) > variable.GetValue())
        variable.Decrement(false, changed);
}
