#include "widgets/DDCControl.h"

#include "sysutil/kvzLogger.h"
#include "widgets/ATII2CDriver.h"
#include "widgets/NvidiaI2CDriver.h"
#include "widgets/VistaI2CDriver.h"
#include "widgets/WinI2CDriver.h"

#include <vector>

namespace {

constexpr unsigned char kEcoViewUnlock = 0xE1;
constexpr unsigned char kEcoViewRegister = 0xE2;
constexpr unsigned char kEcoViewUnlockValue = 0xE0;

std::vector<std::unique_ptr<DDCControl>> s_devices;
std::shared_ptr<VistaI2CDriver> s_vistaDriver;
std::shared_ptr<NvidiaI2CDriver> s_nvidiaDriver;
std::shared_ptr<ATII2CDriver> s_atiDriver;
std::shared_ptr<WinI2CDriver> s_gammaDriver;

kvzLogger::kvzLogHelper locateLog(int line, kvzLogger::LogType level)
{
    return kvzLogger::kvzLogHelper("src/widgets/DDCControl", "DDCControl::LocateDevices", line, level, 0);
}

// The monitors whose Auto EcoView must be off: model names S17... and S19...
bool hasAutoEcoView(const std::string& name)
{
    return name.rfind("S17", 0) == 0 || name.rfind("S19", 0) == 0;
}

} // namespace

DDCControl::DDCControl(std::shared_ptr<const I2CDriver> driver, unsigned int index)
    : m_driver(std::move(driver)), m_index(index)
{
}

template <typename Driver>
void DDCControl::AddDriverDevices(std::shared_ptr<Driver>& holder)
{
    if (!holder)
        holder = std::make_shared<Driver>();
    const int count = holder->FindMonitors();
    for (int i = 0; i < count; ++i)
        s_devices.push_back(std::unique_ptr<DDCControl>(new DDCControl(holder, static_cast<unsigned int>(i))));
}

void DDCControl::SwitchAutoEcoViewOff(DDCControl& device)
{
    if (!device.SetValue(DDC_AUTO_ECOVIEW, 0))
        locateLog(__LINE__, kvzLogger::LOG_ERROR)(L"Could not set Auto EcoView status to off");
    unsigned char minimum = 0, maximum = 0, current = 0;
    if (!device.GetValue(DDC_AUTO_ECOVIEW, minimum, maximum, current))
        locateLog(__LINE__, kvzLogger::LOG_ERROR)(L"Could not read back Auto EcoView status");
    else if (current != 0)
        locateLog(__LINE__, kvzLogger::LOG_ERROR)(L"Auto EcoView not disabled");
}

void DDCControl::LocateDevices(bool allowGammaFallback, bool raisedDefaults)
{
    s_devices.clear();
    AddDriverDevices(s_vistaDriver);
    if (s_devices.empty()) {
        AddDriverDevices(s_nvidiaDriver);
        AddDriverDevices(s_atiDriver);
    }
    for (auto& device : s_devices) {
        std::string name;
        if (device->GetName(name) && hasAutoEcoView(name))
            SwitchAutoEcoViewOff(*device);
    }
    if (allowGammaFallback && s_devices.empty()) {
        locateLog(__LINE__, kvzLogger::LOG_WARN)(L"Could not locate DDC/CI devices, using gamma ramps");
        if (!s_gammaDriver)
            s_gammaDriver = std::make_shared<WinI2CDriver>(raisedDefaults);
        s_devices.push_back(std::unique_ptr<DDCControl>(new DDCControl(s_gammaDriver, 0)));
    }
}

void DDCControl::Destroy()
{
    s_devices.clear();
    s_nvidiaDriver.reset();
    s_atiDriver.reset();
    s_gammaDriver.reset();
}

unsigned int DDCControl::GetNumDevices()
{
    return static_cast<unsigned int>(s_devices.size());
}

DDCControl* DDCControl::GetDevice(unsigned int index)
{
    return index < s_devices.size() ? s_devices[index].get() : nullptr;
}

unsigned char DDCControl::AddressFromType(DDCValueType type)
{
    switch (type) {
    case DDC_BRIGHTNESS: return 0x10;
    case DDC_CONTRAST: return 0x12;
    case DDC_COLOR_PRESET: return 0x14;
    case DDC_RED_GAIN: return 0x16;
    case DDC_GREEN_GAIN: return 0x18;
    case DDC_BLUE_GAIN: return 0x1A;
    default: return 0;
    }
}

bool DDCControl::GetName(std::string& name)
{
    return m_driver && m_driver->GetMonitorName(m_index, name);
}

bool DDCControl::GetValue(DDCValueType type, unsigned char& minimum, unsigned char& maximum, unsigned char& current)
{
    if (!m_driver)
        return false;
    if (type == DDC_AUTO_ECOVIEW)
        return m_driver->SetVcpValue(m_index, kEcoViewUnlock, kEcoViewUnlockValue) &&
               m_driver->GetVcpValue(m_index, kEcoViewRegister, minimum, maximum, current) &&
               m_driver->SetVcpValue(m_index, kEcoViewUnlock, 0x00);
    const unsigned char code = AddressFromType(type);
    return code != 0 && m_driver->GetVcpValue(m_index, code, minimum, maximum, current);
}

bool DDCControl::SetValue(DDCValueType type, unsigned char value)
{
    if (!m_driver)
        return false;
    if (type == DDC_AUTO_ECOVIEW)
        return m_driver->SetVcpValue(m_index, kEcoViewUnlock, kEcoViewUnlockValue) &&
               m_driver->SetVcpValue(m_index, kEcoViewRegister, value) &&
               m_driver->SetVcpValue(m_index, kEcoViewUnlock, 0x00);
    const unsigned char code = AddressFromType(type);
    return code != 0 && m_driver->SetVcpValue(m_index, code, value);
}

bool DDCControl::SaveValues()
{
    return m_driver && m_driver->SaveMonitorSettings(m_index);
}
