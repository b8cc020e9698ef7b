#pragma once

#include "daq/HexImage.h"
#include "platform/UsbKit.h"

#include <cstdint>
#include <string>

namespace daq {

// Loads an EZ-USB controller's firmware from an Intel HEX file through its
// memory-write vendor requests, with the CPU held in reset, then lets the CPU
// run. Memory at 0x2000 and above is written through the bootstrap program.
class FirmwareLoader {
public:
    static constexpr uint8_t kRequestLowMemory = 0xA0;
    static constexpr uint8_t kRequestHighMemory = 0xA3;
    static constexpr uint16_t kCpucs = 0xE600;
    static constexpr uint32_t kHighMemory = 0x2000;
    static constexpr uint32_t kChunk = 64;
    static constexpr uint32_t kTimeoutMs = 10000;

    FirmwareLoader(platform::UsbKit& kit, platform::UsbDeviceHandle device);

    bool load(const std::string& path);
    bool writeMemory(uint16_t address, uint32_t length, const uint8_t* data, uint8_t request);
    void setCpuReset(bool hold);

    // The last load's message; empty after a clean load.
    const std::string& message() const { return message_; }

private:
    bool writeBootstrap();
    bool writeSegments(const HexImage& image, bool high);

    platform::UsbKit& kit_;
    platform::UsbDeviceHandle device_;
    std::string message_;
};

} // namespace daq
