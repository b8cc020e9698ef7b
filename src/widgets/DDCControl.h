#pragma once

#include "widgets/I2CDriver.h"

#include <cstdint>
#include <memory>
#include <string>

enum DDCValueType : std::int32_t {
    DDC_BRIGHTNESS = 0,
    DDC_CONTRAST = 1,
    DDC_COLOR_PRESET = 2,
    DDC_RED_GAIN = 3,
    DDC_GREEN_GAIN = 4,
    DDC_BLUE_GAIN = 5,
    DDC_AUTO_ECOVIEW = 6,
};

// One monitor the host can adjust, in a process-wide list that LocateDevices
// fills: DDC/CI monitors through the monitor configuration interface, else
// through the NVIDIA and AMD drivers, else (when allowed) the gamma-ramp
// stand-in. Devices belong to the list; a caller's copy addresses the same
// monitor and keeps its driver alive.
class DDCControl {
public:
    static void LocateDevices(bool allowGammaFallback, bool raisedDefaults);
    static void Destroy();
    static unsigned int GetNumDevices();
    // Valid until the next LocateDevices or Destroy; null past the end.
    static DDCControl* GetDevice(unsigned int index);

    // Public, unlike the constructor: a caller's copy has to end somewhere.
    DDCControl(const DDCControl& other) = default;
    DDCControl& operator=(const DDCControl&) = delete;
    ~DDCControl() = default;

    bool GetName(std::string& name);
    bool GetValue(DDCValueType type, unsigned char& minimum, unsigned char& maximum, unsigned char& current);
    bool SetValue(DDCValueType type, unsigned char value);
    bool SaveValues();

private:
    DDCControl(std::shared_ptr<const I2CDriver> driver, unsigned int index);

    static unsigned char AddressFromType(DDCValueType type);
    template <typename Driver>
    static void AddDriverDevices(std::shared_ptr<Driver>& holder);
    static void SwitchAutoEcoViewOff(DDCControl& device);

    std::shared_ptr<const I2CDriver> m_driver;
    std::uint32_t m_index;
};
