#pragma once

#include "Strategy/Strategy.h"

// Turns a point touched on the touch screen into the point variable
// "touchCoordinates".
class TchScrEventToVarStrategy : public Strategy {
public:
    explicit TchScrEventToVarStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0: the value packs x in its low and y in its high 16 bits.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
