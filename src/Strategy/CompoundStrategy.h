#pragma once

#include "Strategy/Strategy.h"

#include <string>

// The Brilvo toggle: switches the compound level between the ordinary levels
// and the Brilvo levels (those whose name contains "Brilvo"), returning to
// the operator's last ordinary level.
class CompoundStrategy : public Strategy {
public:
    explicit CompoundStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0: enter Brilvo; 1: toggle Brilvo.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Takes what is still missing from the level's allowed values.
    void FillLevels();

    std::wstring m_plainLevel;
    std::wstring m_brilvoLevel;
};
