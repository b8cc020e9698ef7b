/*
 * Sets up the acoustic zone so that its map holds MI alone.
 */
#include "Zones/CZoneAcousticDisplayMI.h"

CZoneAcousticDisplayMI::CZoneAcousticDisplayMI(const ZoneInfo& info) : CZoneAcousticDisplay(info, kMechanicalOnly)
{
}
