#pragma once

#include "Measurements/eMmtType.h"
#include "imgchain/EDisplayType.h"

#include <set>
#include <vector>

// Turns tool types into tools and answers what only a tool can tell. Until
// tool classes are registered no type names a display.
class CMeasurementFactory {
public:
    CMeasurementFactory() = delete;

    // Adds the displays of the type to the set; true when the set is not empty.
    static bool GetDisplays(eMmtType type, std::set<EDisplayType>& displays);
    // The union over every type of the list.
    static bool GetDisplays(const std::vector<unsigned int>& types, std::set<EDisplayType>& displays);
};
