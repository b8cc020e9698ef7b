#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// One I2C bus of a display connector (the DDC lines). Addresses are 7-bit.
class I2cBus {
public:
    virtual ~I2cBus() = default;
    // One write message to the device; false when the bus refuses it.
    virtual bool write(std::uint8_t address, const std::uint8_t* data, std::size_t size) = 0;
    // One read message of exactly `size` bytes; false when the bus refuses it.
    virtual bool read(std::uint8_t address, std::uint8_t* data, std::size_t size) = 0;
};

namespace i2c {

// Opens the bus with that adapter number; null when it cannot be had.
using BusOpener = std::function<std::unique_ptr<I2cBus>(int busNumber)>;
// Waits the given milliseconds; DDC/CI needs fixed pauses between messages.
using Sleeper = std::function<void(unsigned milliseconds)>;

std::unique_ptr<I2cBus> openBus(int busNumber);
void sleep(unsigned milliseconds);

// Replace the opener or the sleep (tests); an empty function restores the
// real one: /dev/i2c-N and a thread sleep.
void setBusOpener(BusOpener opener);
void setSleeper(Sleeper sleeper);

// The device folder where the real opener finds "i2c-N" (default /dev).
void setDeviceFolder(const std::string& folder);

} // namespace i2c
} // namespace platform
