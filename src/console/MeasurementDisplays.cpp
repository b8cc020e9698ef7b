/*
 * Chooses the displays for measuring from the imaging mode first and the zones second.
 */
#include "console/MeasurementDisplays.h"

#include "Presets/CModeVariableCollection.h"
#include "Zones/CZoneCollection.h"
#include "console/OrvenaParams.h"

namespace {

constexpr int kFourDMode = 13;

} // namespace

std::set<EDisplayType> MeasurementDisplaySet(const _orvenaParams& params)
{
    std::set<EDisplayType> displays;
    // In this mode the zones are not asked at all; without mode variables the choice falls to
    // them.
    if (params.modeVariables && params.modeVariables->GetModeID() == kFourDMode)
        displays.insert(DISPLAY_LIVE_3D);
    else if (params.zoneCollection)
        params.zoneCollection->GetAvailableDisplays(displays);
    return displays;
}
