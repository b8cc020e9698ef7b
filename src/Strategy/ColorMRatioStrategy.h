#pragma once

#include "Strategy/Strategy.h"

// Keeps the colour M "Ratio" at no less than twice the colour ensemble,
// stepping it through its allowed values.
class ColorMRatioStrategy : public Strategy {
public:
    explicit ColorMRatioStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
