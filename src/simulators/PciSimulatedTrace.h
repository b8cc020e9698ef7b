#pragma once

#include <cstdint>
#include <vector>

namespace simulators {

// One access of the driver to the simulated card, as the board decoded it.
struct PciTraceEntry {
    enum class Kind {
        ConfigRead,     // bridge register at address
        ConfigWrite,
        Program,        // program register written with value
        Select,         // select register written with value
        ConfigPort,     // configuration data port written with value
        DeviceSelect,   // register 0 of a device-select board: bus and device
        RegisterRead,   // register file: address is the register (bus, device on device-select boards)
        RegisterWrite,
        MemoryRead,     // word area under another selection: address is the first word, count the words
        MemoryWrite,
        Wait,           // value is the nominal length in microseconds
    };

    Kind kind = Kind::Wait;
    uint32_t select = 0xFFFFFFFF;
    uint32_t bus = 0;
    uint32_t device = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t count = 1;
};

using PciTrace = std::vector<PciTraceEntry>;

} // namespace simulators
