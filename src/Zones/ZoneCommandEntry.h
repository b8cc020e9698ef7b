#pragma once

#include "Zones/EZoneType.h"
#include "actions/ActionEnums.h"

// One row of the zone command table: what a zone action reaches and the
// code it hands there.
struct ZoneCommandEntry {
    // The kinds of target.
    enum Kind : int { ToType = 0, ToName = 1, Function = 2 };
    // Runs on every existing zone of the type instead of the first.
    static constexpr int AllOfType = 1;

    EZoneAction action;
    // Given to CZone::DoAction; each zone class gives its codes their meaning.
    int code;
    int kind;
    // For ToType; -1 otherwise.
    EZoneType zoneType;
    // A descriptor name for ToName; null otherwise.
    const wchar_t* zoneName;
    int flags;
};
