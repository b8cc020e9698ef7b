#pragma once

#include "Zones/CZoneText.h"

// A text whose wheel runs two other zone commands, named by their action ids.
class CZoneMessage : public CZoneText {
public:
    explicit CZoneMessage(const ZoneInfo& info);

    // Code 0 runs the wheel-up action, 1 the wheel-down one.
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
};
