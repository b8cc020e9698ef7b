#pragma once

#include "platform/MonitorConfiguration.h"

#include <cstdint>
#include <string>

// One physical monitor of the monitor configuration interface. Destroying the
// entry releases the monitor's handle.
struct PhysicalMonitorEntry {
    PhysicalMonitorEntry(PhysicalMonitorHandle monitor, std::string monitorName, DestroyPhysicalMonitorFn* release);
    ~PhysicalMonitorEntry();
    PhysicalMonitorEntry(const PhysicalMonitorEntry&) = delete;
    PhysicalMonitorEntry& operator=(const PhysicalMonitorEntry&) = delete;

    PhysicalMonitorHandle handle;
    std::string name;
    std::uint32_t capabilities = 0;
    DestroyPhysicalMonitorFn* destroy;
};
