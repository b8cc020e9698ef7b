#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The receive firmware's 32-bit timer: loaded a byte at a time, most
// significant first, through 0x40004 and started by 0x40005 <- 1; with
// 0x40005 at 0, 2, 4 or 6, 0x40004 reads back byte 0 to 3 of the count,
// which has run down by the lag since the load.
class PciSimulatedTimer : public PciSimulatedDevice {
public:
    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    void setLag(uint32_t lag) { lag_ = lag; }
    uint32_t loaded() const { return loaded_; }

private:
    uint32_t shift_ = 0;
    uint32_t loaded_ = 0;
    uint32_t control_ = 0;
    uint32_t lag_ = 10;
};

} // namespace simulators
