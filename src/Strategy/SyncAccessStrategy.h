#pragma once

#include "Strategy/Strategy.h"

// The external trigger input and the two trigger outputs: steps them from
// the console and shows or hides their touch-screen buttons.
class SyncAccessStrategy : public Strategy {
public:
    explicit SyncAccessStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0, 1: show, hide the buttons; 2 to 7: step the input, output and
    // second output up and down.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;
};
