#pragma once

#include <string>

// A road to the monitors' values (VESA MCCS VCP codes). Indices are
// 0 .. FindMonitors() - 1.
class I2CDriver {
public:
    virtual ~I2CDriver() = default;
    // Forgets the monitors found before, enumerates afresh, returns the count.
    virtual int FindMonitors() = 0;
    virtual bool SetVcpValue(unsigned int index, unsigned char code, unsigned char value) const = 0;
    virtual bool GetVcpValue(unsigned int index, unsigned char code, unsigned char& minimum, unsigned char& maximum,
                             unsigned char& current) const = 0;
    virtual bool GetMonitorName(unsigned int index, std::string& name) const = 0;
    virtual bool SaveMonitorSettings(unsigned int index) const = 0;

protected:
    I2CDriver() = default;
    I2CDriver(const I2CDriver&) = delete;
    I2CDriver& operator=(const I2CDriver&) = delete;
};
