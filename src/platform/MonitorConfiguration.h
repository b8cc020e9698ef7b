#pragma once

#include <cstdint>

// The monitor configuration interface (the module "Dxva2.dll" of
// LoadLibraryW): monitors reached over DDC/CI, their capability flags and
// their VCP values. The built-in module does this with libddcutil, loaded at
// run time; without that library the module does not load. Functions are
// looked up by these names with GetProcAddress and answer non-zero on
// success.
struct HMONITOR__;
using HMONITOR = HMONITOR__*;
using PhysicalMonitorHandle = void*;

struct PHYSICAL_MONITOR {
    PhysicalMonitorHandle hPhysicalMonitor = nullptr;
    wchar_t szPhysicalMonitorDescription[128] = {};
};

inline constexpr std::uint32_t MC_CAPS_BRIGHTNESS = 0x02;
inline constexpr std::uint32_t MC_CAPS_CONTRAST = 0x04;
inline constexpr std::uint32_t MC_CAPS_COLOR_TEMPERATURE = 0x08;
inline constexpr std::uint32_t MC_CAPS_RED_GREEN_BLUE_GAIN = 0x10;

// Called once per display; return non-zero to go on.
using MONITORENUMPROC = int (*)(HMONITOR monitor, void* context);

// On this system the library that talks to the monitors is also the one that
// finds them, and it reads each monitor's EDID itself: "EnumDisplayMonitors"
// and "GetPhysicalMonitorEdid" come from the same module.
using EnumDisplayMonitorsFn = int(MONITORENUMPROC callback, void* context);
using GetPhysicalMonitorEdidFn = int(PhysicalMonitorHandle monitor, std::uint8_t* data, std::uint32_t size);
using GetNumberOfPhysicalMonitorsFromHMONITORFn = int(HMONITOR monitor, std::uint32_t* count);
using GetPhysicalMonitorsFromHMONITORFn = int(HMONITOR monitor, std::uint32_t count, PHYSICAL_MONITOR* monitors);
using DestroyPhysicalMonitorFn = int(PhysicalMonitorHandle monitor);
using GetMonitorCapabilitiesFn = int(PhysicalMonitorHandle monitor, std::uint32_t* capabilities,
                                     std::uint32_t* colourTemperatures);
using GetVCPFeatureAndVCPFeatureReplyFn = int(PhysicalMonitorHandle monitor, std::uint8_t code, std::uint32_t* type,
                                              std::uint32_t* current, std::uint32_t* maximum);
using SetVCPFeatureFn = int(PhysicalMonitorHandle monitor, std::uint8_t code, std::uint32_t value);
using SaveCurrentSettingsFn = int(PhysicalMonitorHandle monitor);

namespace platform::monitorconfig {

// True when libddcutil is there and loaded (once per process).
bool libraryAvailable();
// The built-in module's function of that name; null for any other name.
void (*procAddress(const char* name))();

// The capability flags of a monitor whose capabilities list these VCP codes.
std::uint32_t capabilitiesFromCodes(const std::uint8_t* codes, int count);

} // namespace platform::monitorconfig
