// A stand-in for the monitor configuration module: monitors with set
// capability flags and names, a count of every call that reaches it, and a
// count of the handles still open. The tests set it up through the
// fakeDxva2* functions.
#include "platform/MonitorConfiguration.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FakeMonitor {
    std::uint32_t capabilities;
    std::string name;
    std::uint32_t brightness = 40;
};

std::vector<FakeMonitor> g_monitors;
int g_calls = 0;
int g_openHandles = 0;

// Handles are 1-based monitor numbers.
FakeMonitor* monitorOf(PhysicalMonitorHandle handle)
{
    const auto n = reinterpret_cast<std::uintptr_t>(handle);
    return (n >= 1 && n <= g_monitors.size()) ? &g_monitors[n - 1] : nullptr;
}

} // namespace

extern "C" {

// Forgets the monitors and the calls, not the handles still open: the
// monitor configuration driver outlives DDCControl::Destroy and gives the
// handles it holds back at its next search, in whatever test that runs.
void fakeDxva2Reset()
{
    g_monitors.clear();
    g_calls = 0;
}

void fakeDxva2AddMonitor(std::uint32_t capabilities, const char* name)
{
    g_monitors.push_back({capabilities, name});
}

int fakeDxva2Calls()
{
    return g_calls;
}

int fakeDxva2OpenHandles()
{
    return g_openHandles;
}

int EnumDisplayMonitors(MONITORENUMPROC callback, void* context)
{
    ++g_calls;
    // One display per monitor.
    for (std::size_t i = 0; i < g_monitors.size(); ++i)
        if (!callback(reinterpret_cast<HMONITOR>(i + 1), context))
            break;
    return 1;
}

int GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR, std::uint32_t* count)
{
    ++g_calls;
    *count = 1;
    return 1;
}

int GetPhysicalMonitorsFromHMONITOR(HMONITOR monitor, std::uint32_t count, PHYSICAL_MONITOR* monitors)
{
    ++g_calls;
    if (count != 1)
        return 0;
    monitors[0].hPhysicalMonitor = reinterpret_cast<PhysicalMonitorHandle>(monitor);
    ++g_openHandles;
    return 1;
}

int DestroyPhysicalMonitor(PhysicalMonitorHandle)
{
    ++g_calls;
    --g_openHandles;
    return 1;
}

int GetPhysicalMonitorEdid(PhysicalMonitorHandle handle, std::uint8_t* data, std::uint32_t size)
{
    ++g_calls;
    FakeMonitor* monitor = monitorOf(handle);
    if (!monitor || size < 128)
        return 0;
    std::memset(data, 0, size);
    data[72 + 3] = 0xFC;
    std::string text = monitor->name.substr(0, 12) + "\n";
    std::memcpy(data + 77, text.data(), text.size());
    return 1;
}

int GetMonitorCapabilities(PhysicalMonitorHandle handle, std::uint32_t* capabilities, std::uint32_t* temperatures)
{
    ++g_calls;
    FakeMonitor* monitor = monitorOf(handle);
    if (!monitor)
        return 0;
    *capabilities = monitor->capabilities;
    *temperatures = 0;
    return 1;
}

int GetVCPFeatureAndVCPFeatureReply(PhysicalMonitorHandle handle, std::uint8_t code, std::uint32_t*,
                                    std::uint32_t* current, std::uint32_t* maximum)
{
    ++g_calls;
    FakeMonitor* monitor = monitorOf(handle);
    if (!monitor)
        return 0;
    *maximum = code == 0x14 ? 11 : 0x164; // high bits beyond the byte are dropped by the driver
    *current = code == 0x10 ? monitor->brightness : 5;
    return 1;
}

int SetVCPFeature(PhysicalMonitorHandle handle, std::uint8_t code, std::uint32_t value)
{
    ++g_calls;
    FakeMonitor* monitor = monitorOf(handle);
    if (!monitor)
        return 0;
    if (code == 0x10)
        monitor->brightness = value;
    return 1;
}

int SaveCurrentSettings(PhysicalMonitorHandle handle)
{
    ++g_calls;
    return monitorOf(handle) ? 1 : 0;
}

} // extern "C"
