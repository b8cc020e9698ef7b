#pragma once

#include "Strategy/Strategy.h"

class MotorControlStrategy : public Strategy {
public:
    explicit MotorControlStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
