#pragma once

#include "variables/VariableChangeSet.h"

#include <cstdint>

template <typename T>
class CVariable;

// Raises a period through its allowed values until it reaches a floor.
// Period lists run from long to short, so a step down is a step to a
// longer period.
class PeriodFloor {
public:
    PeriodFloor() = delete;

    // Steps the variable down, into changed, while it is below floor. Stops
    // before a step that would not raise it: at the end of its allowed
    // values, or at once for a variable without ranges, whose step down
    // lowers it and would otherwise run on through the whole int range.
    static void Raise(CVariable<int>& variable, std::int64_t floor, VariableChangeSet& changed);
};
