#include "widgets/Dxva2Api.h"

namespace {
template <typename F>
void resolveDxva2(HMODULE module, F*& target, const char* name)
{
    target = reinterpret_cast<F*>(GetProcAddress(module, name));
}
} // namespace

Dxva2Api::Dxva2Api() : module(LoadLibraryW(L"Dxva2.dll"))
{
    if (!module)
        return;
    resolveDxva2(module, GetVCPFeatureAndVCPFeatureReply, "GetVCPFeatureAndVCPFeatureReply");
    resolveDxva2(module, SetVCPFeature, "SetVCPFeature");
    resolveDxva2(module, SaveCurrentSettings, "SaveCurrentSettings");
    resolveDxva2(module, DestroyPhysicalMonitor, "DestroyPhysicalMonitor");
    resolveDxva2(module, GetNumberOfPhysicalMonitorsFromHMONITOR, "GetNumberOfPhysicalMonitorsFromHMONITOR");
    resolveDxva2(module, GetPhysicalMonitorsFromHMONITOR, "GetPhysicalMonitorsFromHMONITOR");
    resolveDxva2(module, GetMonitorCapabilities, "GetMonitorCapabilities");
    resolveDxva2(module, EnumDisplayMonitors, "EnumDisplayMonitors");
    resolveDxva2(module, GetPhysicalMonitorEdid, "GetPhysicalMonitorEdid");
}

Dxva2Api::~Dxva2Api()
{
    if (module)
        FreeLibrary(module);
}
