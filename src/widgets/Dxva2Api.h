#pragma once

#include "platform/DynamicModules.h"
#include "platform/MonitorConfiguration.h"

// The monitor configuration module ("Dxva2.dll") and the functions the
// monitor driver takes from it; each null when the module or the function is
// missing. Destroying the record unloads the module.
class Dxva2Api {
public:
    Dxva2Api();
    ~Dxva2Api();
    Dxva2Api(const Dxva2Api&) = delete;
    Dxva2Api& operator=(const Dxva2Api&) = delete;

    HMODULE module = nullptr;
    GetVCPFeatureAndVCPFeatureReplyFn* GetVCPFeatureAndVCPFeatureReply = nullptr;
    SetVCPFeatureFn* SetVCPFeature = nullptr;
    SaveCurrentSettingsFn* SaveCurrentSettings = nullptr;
    DestroyPhysicalMonitorFn* DestroyPhysicalMonitor = nullptr;
    GetNumberOfPhysicalMonitorsFromHMONITORFn* GetNumberOfPhysicalMonitorsFromHMONITOR = nullptr;
    GetPhysicalMonitorsFromHMONITORFn* GetPhysicalMonitorsFromHMONITOR = nullptr;
    GetMonitorCapabilitiesFn* GetMonitorCapabilities = nullptr;
    // The displays and their EDIDs come from the same module here.
    EnumDisplayMonitorsFn* EnumDisplayMonitors = nullptr;
    GetPhysicalMonitorEdidFn* GetPhysicalMonitorEdid = nullptr;
};
