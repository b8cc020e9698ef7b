#pragma once

#include "Strategy/Strategy.h"

class SizeImageStrategy : public Strategy {
public:
    explicit SizeImageStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
