#pragma once

#include "imgchain/EDisplayType.h"

#include <set>

// The two-dimensional image displays on which the caliper, trace and area
// tools are offered: B, compound, B with colour, live 3D, panoramic and both
// elastography kinds.
inline void InsertImageToolDisplays(std::set<EDisplayType>& displays)
{
    for (const int type : {0, 2, 4, 5, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}
