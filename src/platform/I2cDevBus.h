#pragma once

#include "platform/I2cBus.h"

#include <string>

namespace platform {

// A bus of the kernel's I2C device interface (/dev/i2c-N): each message goes
// out as one I2C_RDWR transfer, so the kernel puts the address byte in front.
class I2cDevBus : public I2cBus {
public:
    explicit I2cDevBus(const std::string& path);
    ~I2cDevBus() override;
    I2cDevBus(const I2cDevBus&) = delete;
    I2cDevBus& operator=(const I2cDevBus&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(std::uint8_t address, const std::uint8_t* data, std::size_t size) override;
    bool read(std::uint8_t address, std::uint8_t* data, std::size_t size) override;

private:
    bool transfer(std::uint8_t address, std::uint16_t flags, std::uint8_t* data, std::size_t size);
    int m_fd = -1;
};

} // namespace platform
