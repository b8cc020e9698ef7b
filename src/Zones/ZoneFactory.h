#pragma once

#include "Display/DestroyWnd.h"
#include "Zones/CZone.h"

#include <memory>

// Makes the zone object of a descriptor's type, without its window.
class ZoneFactory {
public:
    using ZonePtr = std::unique_ptr<CZone, DestroyWnd>;
    // Empty for a type without a zone class.
    static ZonePtr CreateZoneObject(const ZoneInfo& info);
};
