/*
 * Picks the colour map for a Doppler mode: the mode, with a flag for power and velocity, selects a
 * collection, and the id belonging to that mode is looked up in it.
 */
#include "Display/DopplerMapChoice.h"

#include "imgchain/mapCollections.h"

const ColorMap* ChooseDopplerMap(dopplerMode mode, const DopplerMapIds& ids)
{
    const MapCollection* maps = nullptr;
    int id = 0;
    switch (mode) {
    case DOPPLER_TISSUE:
        maps = &mapCollections::m_tdiMaps;
        id = ids.tissue;
        break;
    case DOPPLER_FLOW:
        maps = &mapCollections::m_flowMaps;
        id = ids.flow;
        break;
    case DOPPLER_POWER:
        maps = ids.directionalPower ? &mapCollections::m_directionalPowerMaps : &mapCollections::m_powerMaps;
        id = ids.power;
        break;
    default:
        maps = ids.velocityVariance ? &mapCollections::m_velocityVarianceMaps : &mapCollections::m_velocityMaps;
        id = ids.velocity;
        break;
    }
    // An id known only to another collection gives null.
    return maps->exists(id) ? maps->map(id) : nullptr;
}
