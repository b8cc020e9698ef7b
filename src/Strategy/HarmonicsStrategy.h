#pragma once

#include "Strategy/Strategy.h"

// The pulse-inversion toggle: switches harmonic imaging by pulse inversion
// on and off through the accumulation count and names the harmonics type.
class HarmonicsStrategy : public Strategy {
public:
    explicit HarmonicsStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0: toggle pulse inversion.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Lines fired per image line at the last update; above 1 is pulse inversion.
    int m_accumulator = 1;
};
