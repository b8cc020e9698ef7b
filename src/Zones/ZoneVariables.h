#pragma once

#include "Zones/ZoneInfo.h"
#include "variables/CAssignedVariableCollection.h"

// One entry of zones.xml as the collection keeps it. The zone made from it
// points at its assigned collection, so the entry outlives the zone.
struct ZoneVariables {
    ZoneInfo info;
    CAssignedVariableCollection variables;
};
