#pragma once

#include "imgchain/MapCollection.h"

// The process-wide colour maps of each colour mode, one collection per
// sub-folder of the Maps folder ("Velocity", "Velocity Variance", "Power",
// "Directional Power", "TDI", "BFI", "Elasto"; the host picks the
// opto-acoustic maps' folder). They exist, empty, from the moment the
// library is loaded; the host loads them.
class mapCollections {
public:
    static MapCollection m_velocityMaps;
    static MapCollection m_velocityVarianceMaps;
    static MapCollection m_powerMaps;
    static MapCollection m_directionalPowerMaps;
    static MapCollection m_tdiMaps;
    static MapCollection m_flowMaps;
    static MapCollection m_elastoMaps;
    static MapCollection m_oaMaps;
};
