#pragma once

#include "Strategy/Strategy.h"

#include "actions/ActionEnums.h"
#include "commonui/IStateChangeConsumer.h"

// Remembers the speed of sound while the system images in the B family and
// gives it back on return; elsewhere holds the standard 1540 m/s.
class SpeedOfSoundStrategy : public Strategy, public ISystemStateConsumer {
public:
    explicit SpeedOfSoundStrategy(StrategyType type) : Strategy(type) {}

    void OnStateChange(ESystemStateChange code, bool on) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    imagingMode m_mode = imagingMode(0);
    // m/s; 0 while nothing is remembered.
    int m_savedVelocity = 0;
};
