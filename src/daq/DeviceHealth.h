#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace daq {

class DaqLibrary;
struct DaqSlot;

// The box's temperature sensors and supply monitors, read either through
// the controller's monitor bus or through main-FPGA registers.
class DeviceHealth {
public:
    static constexpr size_t kSensors = 4;
    static constexpr size_t kMonitors = 28;
    static constexpr size_t kRecordSize = 64;
    using Sensors = std::array<float, kSensors>;
    using Monitors = std::array<float, kMonitors>;
    using Record = std::array<uint8_t, kRecordSize>;
    enum class Version { V1_0, V1_1, Other };

    DeviceHealth(DaqSlot& slot, DaqLibrary& library);

    static Version versionOf(uint16_t productId);

    // Chooses how the monitors are read; the FPGA path only when allowed.
    bool selectPath(bool allowFpga);
    // Fills the slot's readings; on failure its text is appended.
    bool read();

    static void decodeRecord(const Record& record, Version version, Sensors& sensors, Monitors& monitors);
    static bool decodeRegisters(const std::vector<uint32_t>& values, Sensors& sensors, Monitors& monitors);

private:
    bool monitorBringUp(bool enable);
    bool readRegisters();
    bool readRecord(Record& record);
    bool command(uint8_t code, uint8_t* reply, size_t n);
    bool fail(const char* text);

    DaqSlot& slot_;
    DaqLibrary& library_;
    Version version_;
};

} // namespace daq
