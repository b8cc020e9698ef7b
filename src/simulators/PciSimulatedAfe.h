#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>
#include <map>

namespace simulators {

// The third generation's receive AFEs behind bus 2, device 3: a serial access through
// registers 6 (address), 7 (low byte) and 8 (high nibble and strobe, bit
// 0x20 rising after a new address or value
// takes the access) into a register file that reads back
// through 9 (low byte) and 10 (high nibble); register 3 shows the alignment
// status the receive configuration byte calls for (0x78 for 0, 0x18 for 15,
// 0x60 for 240).
class PciSimulatedAfe : public PciSimulatedDevice {
public:
    explicit PciSimulatedAfe(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    void setConfiguration(uint32_t configuration) { configuration_ = configuration; }
    // AFEs that never report themselves aligned.
    void failAlignment(bool failing) { failing_ = failing; }
    // The 12-bit value last written at an AFE address, and how many accesses came.
    uint32_t afeRegister(uint32_t address) const;
    uint32_t accesses() const { return accesses_; }

private:
    bool here(uint32_t bus, uint32_t device) const { return generation_ == 3 && bus == 2 && device == 3; }

    int32_t generation_;
    uint32_t configuration_ = 0;
    bool failing_ = false;
    uint32_t address_ = 0;
    uint32_t low_ = 0;
    uint32_t strobe_ = 0;
    bool armed_ = false;
    uint32_t last_ = 0;
    uint32_t accesses_ = 0;
    std::map<uint32_t, uint32_t> registers_;
};

} // namespace simulators
