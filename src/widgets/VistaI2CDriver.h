#pragma once

#include "widgets/Dxva2Api.h"
#include "widgets/I2CDriver.h"
#include "widgets/PhysicalMonitorEntry.h"

#include <memory>
#include <vector>

// Monitors reached through the monitor configuration interface, which frames
// the DDC/CI messages itself. Only the standard values the monitor's
// capabilities name can be reached; manufacturer codes are refused.
class VistaI2CDriver : public I2CDriver {
public:
    VistaI2CDriver();
    ~VistaI2CDriver() override;

    int FindMonitors() override;
    bool SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const override;
    bool GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                     unsigned char& current) const override;
    bool GetMonitorName(unsigned int index, std::string& name) const override;
    bool SaveMonitorSettings(unsigned int index) const override;

    static bool IsVcpSupported(unsigned char code, std::uint32_t capabilities);

private:
    void AddPhysicalMonitors(HMONITOR monitor, std::vector<std::unique_ptr<PhysicalMonitorEntry>>& found) const;
    std::string MonitorName(PhysicalMonitorHandle monitor) const;

    std::vector<std::unique_ptr<PhysicalMonitorEntry>> m_monitors;
    std::unique_ptr<Dxva2Api> m_api;
};
