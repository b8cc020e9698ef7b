#pragma once

#include "Strategy/Strategy.h"

// The two switches of triplex: "Enable" (2-D image and spectral Doppler
// together) and "Active" (0 the image runs, 1 the Doppler, 2 both). Keeps
// "Active" consistent when "Enable" changes and publishes the state of the
// console's triplex control.
class TriplexActiveStrategy : public Strategy {
public:
    explicit TriplexActiveStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0 toggles "Enable"; 1 moves "Active" on: 2, 1, 0, 2 while enabled,
    // between 0 and 1 otherwise. Works from the values of the last update.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    int m_enable = 0;
    int m_active = 0;
};
