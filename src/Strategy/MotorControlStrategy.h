#pragma once

#include "Strategy/BLineDuration.h"
#include "Strategy/Strategy.h"

class MotorControlStrategy : public Strategy {
public:
    explicit MotorControlStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void OnCreate() override;
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Bound for its declarations only: a change of the B line runs the
    // strategy, which computes no duration with it.
    BLineDuration m_bLine;
};
