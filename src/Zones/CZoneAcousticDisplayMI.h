#pragma once

#include "Zones/CZoneAcousticDisplay.h"

// The mechanical index alone.
class CZoneAcousticDisplayMI : public CZoneAcousticDisplay {
public:
    explicit CZoneAcousticDisplayMI(const ZoneInfo& info);
};
