#pragma once

#include <cstdint>

namespace simulators {

// A device behind the board's register file. It sees every register write
// (bus and device 0 on boards that address registers by index) and may
// answer a register read in place of the plain read-back. The board calls
// it under its own lock.
class PciSimulatedDevice {
public:
    virtual ~PciSimulatedDevice() = default;
    virtual void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) = 0;
    // True when the device answered.
    virtual bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) = 0;
};

} // namespace simulators
