#pragma once

#include "Strategy/Strategy.h"

// Holds its table entry and its variables; computes nothing.
class LineDensityStrategy : public Strategy {
public:
    explicit LineDensityStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
