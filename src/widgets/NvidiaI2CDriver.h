#pragma once

#include "widgets/I2CDriver.h"

#include <cstdint>
#include <vector>

// Monitors of NVIDIA cards, reached with the I2C transfers of NVAPI; the
// DDC/CI messages are built here.
class NvidiaI2CDriver : public I2CDriver {
public:
    NvidiaI2CDriver();
    ~NvidiaI2CDriver() override;

    int FindMonitors() override;
    bool SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const override;
    bool GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                     unsigned char& current) const override;
    bool GetMonitorName(unsigned int index, std::string& name) const override;
    bool SaveMonitorSettings(unsigned int index) const override;

private:
    std::vector<std::uint32_t> m_displays; // NVAPI display handles that answered
};
