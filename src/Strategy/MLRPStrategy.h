#pragma once

#include "Strategy/BLineDuration.h"
#include "Strategy/Strategy.h"

// Keeps the M-mode line repetition period "M LRP" (µs) at no less than two
// B line durations, stepping it through its allowed values.
class MLRPStrategy : public Strategy {
public:
    explicit MLRPStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void OnCreate() override;
    void Update(VariableChangeSet& changed, bool all) override;

private:
    BLineDuration m_bLine;
};
