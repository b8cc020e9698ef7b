#include "imgchain/mapCollections.h"

// constinit: filled in before any code of the process runs, so no other
// library's static initialiser can find them unconstructed.
constinit MapCollection mapCollections::m_velocityMaps;
constinit MapCollection mapCollections::m_velocityVarianceMaps;
constinit MapCollection mapCollections::m_powerMaps;
constinit MapCollection mapCollections::m_directionalPowerMaps;
constinit MapCollection mapCollections::m_tdiMaps;
constinit MapCollection mapCollections::m_flowMaps;
constinit MapCollection mapCollections::m_elastoMaps;
constinit MapCollection mapCollections::m_oaMaps;
