#pragma once

#include "Strategy/Strategy.h"

// The settings of the channel-data acquisition box: an automatic
// configuration switched on and off from the console, and steps of its pulse
// repetition frequency and number of plane waves, shown on the touch screen.
class CalcDAQVarsFromSystemVarsStrategy : public Strategy {
public:
    explicit CalcDAQVarsFromSystemVarsStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    // 0: switch the automatic configuration; 1, 2: PRF up, down; 3, 4: plane
    // waves up, down.
    bool DoAction(int action, int32_t value) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    // Writes one column of the configuration in order, stopping at the first
    // refused write; true when every write was taken.
    bool WriteConfiguration(bool on) const;
    void PublishAutomatic() const;
    void PublishPrf() const;
    void PublishPlaneWaves() const;

    bool m_autoDaq = false;
};
