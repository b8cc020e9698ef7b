#pragma once

#include "Strategy/Strategy.h"

class OAFocusStrategy : public Strategy {
public:
    explicit OAFocusStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
