#include "widgets/IPowerMonitor.h"

#include "widgets/BatteryMonitor.h"
#include "widgets/CUPSMonitor.h"

#include <memory>

IPowerMonitor* IPowerMonitor::Create()
{
    auto battery = std::make_unique<BatteryMonitor>();
    if (battery->DetectBattery())
        return battery.release();
    battery.reset();
    auto ups = std::make_unique<CUPSMonitor>();
    if (ups->Create() && ups->IsValid())
        return ups.release();
    return nullptr;
}
