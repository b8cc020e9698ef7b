#pragma once

#include "Strategy/Strategy.h"

// Holds its table entry and its variables; computes nothing.
class DopplerStrategy : public Strategy {
public:
    explicit DopplerStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
