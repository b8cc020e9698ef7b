#include "widgets/VistaI2CDriver.h"

#include "widgets/EdidMonitorName.h"

namespace {

constexpr unsigned char kVistaColourPreset = 0x14;
constexpr std::uint32_t kVistaEdidBytes = 1024;

struct VistaEnumContext {
    const VistaI2CDriver* driver;
    std::vector<std::unique_ptr<PhysicalMonitorEntry>>* found;
};

} // namespace

VistaI2CDriver::VistaI2CDriver() : m_api(std::make_unique<Dxva2Api>()) {}

VistaI2CDriver::~VistaI2CDriver()
{
    // The handles go back before the module is unloaded.
    m_monitors.clear();
    m_api.reset();
}

bool VistaI2CDriver::IsVcpSupported(unsigned char code, std::uint32_t capabilities)
{
    switch (code) {
    case 0x10: return (capabilities & MC_CAPS_BRIGHTNESS) != 0;
    case 0x12: return (capabilities & MC_CAPS_CONTRAST) != 0;
    case 0x14: return (capabilities & MC_CAPS_COLOR_TEMPERATURE) != 0;
    case 0x16:
    case 0x18:
    case 0x1A: return (capabilities & MC_CAPS_RED_GREEN_BLUE_GAIN) != 0;
    default: return false;
    }
}

std::string VistaI2CDriver::MonitorName(PhysicalMonitorHandle monitor) const
{
    std::string name;
    if (!m_api->GetPhysicalMonitorEdid)
        return name;
    std::vector<unsigned char> edid(kVistaEdidBytes);
    if (m_api->GetPhysicalMonitorEdid(monitor, edid.data(), kVistaEdidBytes))
        GetEdidMonitorName(edid.data(), kVistaEdidBytes, name);
    return name;
}

void VistaI2CDriver::AddPhysicalMonitors(HMONITOR monitor,
                                         std::vector<std::unique_ptr<PhysicalMonitorEntry>>& found) const
{
    std::uint32_t count = 0;
    if (!m_api->GetNumberOfPhysicalMonitorsFromHMONITOR || !m_api->GetPhysicalMonitorsFromHMONITOR ||
        !m_api->GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count) || count == 0)
        return;
    std::vector<PHYSICAL_MONITOR> physical(count);
    if (!m_api->GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()))
        return;
    for (const PHYSICAL_MONITOR& each : physical) {
        auto entry = std::make_unique<PhysicalMonitorEntry>(each.hPhysicalMonitor, MonitorName(each.hPhysicalMonitor),
                                                            m_api->DestroyPhysicalMonitor);
        std::uint32_t temperatures = 0;
        if (m_api->GetMonitorCapabilities &&
            m_api->GetMonitorCapabilities(entry->handle, &entry->capabilities, &temperatures) &&
            (entry->capabilities & MC_CAPS_BRIGHTNESS))
            found.push_back(std::move(entry));
    }
}

int VistaI2CDriver::FindMonitors()
{
    m_monitors.clear();
    if (!m_api->GetVCPFeatureAndVCPFeatureReply || !m_api->EnumDisplayMonitors)
        return 0;
    std::vector<std::unique_ptr<PhysicalMonitorEntry>> found;
    VistaEnumContext context{this, &found};
    m_api->EnumDisplayMonitors(
        [](HMONITOR monitor, void* data) -> int {
            auto* enumeration = static_cast<VistaEnumContext*>(data);
            enumeration->driver->AddPhysicalMonitors(monitor, *enumeration->found);
            return 1;
        },
        &context);
    m_monitors = std::move(found);
    return static_cast<int>(m_monitors.size());
}

bool VistaI2CDriver::SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const
{
    if (index >= m_monitors.size() || !m_api->SetVCPFeature || !IsVcpSupported(code, m_monitors[index]->capabilities))
        return false;
    return m_api->SetVCPFeature(m_monitors[index]->handle, code, value) != 0;
}

bool VistaI2CDriver::GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum,
                                 unsigned char& maximum, unsigned char& current) const
{
    if (index >= m_monitors.size() || !m_api->GetVCPFeatureAndVCPFeatureReply ||
        !IsVcpSupported(code, m_monitors[index]->capabilities))
        return false;
    std::uint32_t now = 0, most = 0;
    if (!m_api->GetVCPFeatureAndVCPFeatureReply(m_monitors[index]->handle, code, nullptr, &now, &most))
        return false;
    maximum = static_cast<unsigned char>(most & 0xFF);
    current = static_cast<unsigned char>(now & 0xFF);
    minimum = (code == kVistaColourPreset && maximum >= 2) ? 2 : 0;
    return true;
}

bool VistaI2CDriver::GetMonitorName(unsigned int index, std::string& name) const
{
    if (index >= m_monitors.size() || !m_api->GetVCPFeatureAndVCPFeatureReply)
        return false;
    name = m_monitors[index]->name;
    return true;
}

bool VistaI2CDriver::SaveMonitorSettings(unsigned int index) const
{
    if (index >= m_monitors.size() || !m_api->SaveCurrentSettings)
        return false;
    return m_api->SaveCurrentSettings(m_monitors[index]->handle) != 0;
}
