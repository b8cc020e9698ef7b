#pragma once

#include "Strategy/Strategy.h"

class DepthAdjustStrategy : public Strategy {
public:
    explicit DepthAdjustStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
