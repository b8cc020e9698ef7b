#pragma once

#include "Strategy/Strategy.h"

#include "actions/ActionEnums.h"
#include "commonui/IStateChangeConsumer.h"

#include <string>

// Remembers the B image preset while the system images in the B family and
// gives it back on return; elsewhere, with pulse inversion on, replaces a
// harmonic preset by a fundamental one.
class BImageStrategy : public Strategy, public ISystemStateConsumer {
public:
    explicit BImageStrategy(StrategyType type) : Strategy(type) {}

    void GetVariablesToAssign(std::vector<varAssignments>& list) const override;
    void OnStateChange(ESystemStateChange code, bool on) override;

protected:
    void Update(VariableChangeSet& changed, bool all) override;

private:
    imagingMode m_mode = imagingMode(0);
    std::wstring m_savedBImage;
};
