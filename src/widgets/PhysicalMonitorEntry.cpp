/*
 * Pairs a monitor handle with the function that releases it; with a null function the destructor
 * releases nothing.
 */
#include "widgets/PhysicalMonitorEntry.h"

PhysicalMonitorEntry::PhysicalMonitorEntry(PhysicalMonitorHandle monitor, std::string monitorName,
                                           DestroyPhysicalMonitorFn* release)
    : handle(monitor), name(std::move(monitorName)), destroy(release)
{
}

PhysicalMonitorEntry::~PhysicalMonitorEntry()
{
    if (destroy)
        destroy(handle);
}
