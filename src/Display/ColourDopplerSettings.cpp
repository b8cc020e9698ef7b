/*
 * Settles how colour Doppler data is drawn: one function picks the colour map for a mode, the
 * other fills the threshold record from the variable reader. The map choice looks at the mode
 * first and then, for power and velocity, at a flag that selects between two collections.
 */
#include "Display/ColourDopplerSettings.h"

#include "imgchain/mapCollections.h"
#include "variables/VariableReader.h"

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
    // A mode without a case of its own is treated as velocity, so maps is never null after the
    // switch.
    default:
        maps = ids.velocityVariance ? &mapCollections::m_velocityVarianceMaps : &mapCollections::m_velocityMaps;
        id = ids.velocity;
        break;
    }
    return maps->exists(id) ? maps->map(id) : nullptr;
}

prmsColorThresholds ReadColourThresholds(const VariableReader& variables)
{
    const auto readInt = [&variables](const char* id) { return variables.GetIntVariable(id, 0, 0, nullptr, nullptr); };
    prmsColorThresholds thresholds;
    thresholds.m_minVelocity = readInt("Color Min Velocity");
    // Both R0 limits are sums: a minimum of 20 with an offset of -5 gives 15, and the result is
    // not clamped.
    thresholds.m_minR0 = readInt("Color Min R0") + readInt("Color Min R0 Offset");
    thresholds.m_maxR0 = readInt("Color Max R0") + readInt("Color Max R0 Offset");
    thresholds.m_maxR0Clutter = readInt("Color Max R0 Clutter");
    thresholds.m_maxSigma = readInt("Color Max Sigma");
    thresholds.m_r0ShiftPower = readInt("Color R0 Shift Power");
    thresholds.m_minMaxThresh = readInt("Color Min Max Thresh");
    thresholds.m_minR0Noise = readInt("Color Min R0 Noise");
    thresholds.m_maxVelocityNoise = readInt("Color Max Velocity Noise");
    thresholds.m_maxR0ClutterPower = readInt("Color Max R0 Clutter (Power)");
    return thresholds;
}
