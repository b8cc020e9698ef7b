#pragma once

#include "Strategy/Strategy.h"

// Keeps the image panels of the dual and quad layouts consistent: spreads the
// live panel's geometry to the others when it starts, and hands the previous
// live panel's geometry to the panel that becomes live.
class DualControlStrategy : public Strategy {
public:
    explicit DualControlStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Copies the settings the two panels share, position by position.
    void CopyPanel(int from, int to, VariableChangeSet& changed) const;

    // -1 while unknown.
    int m_lastLive = -1;
};
