#pragma once

#include "Strategy/StrategyInfo.h"

#include "variables/CAssignedVariableCollection.h"

// One entry of strategies.xml with the variables bound to its strategy.
struct StrategyDefinition {
    StrategyInfo info;
    CAssignedVariableCollection variables;
};
