#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The third generation's clock managers on bus 0, device 1: register 11
// shows the 20 MHz manager's lock (bit 0x10), register 8 the 80 MHz one's;
// the low three bits of both read 1, a phase step done.
class PciSimulatedClocks : public PciSimulatedDevice {
public:
    explicit PciSimulatedClocks(int32_t generation) : generation_(generation) {}

    void written(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // A manager that never locks.
    void setLocked(bool locked20, bool locked80)
    {
        locked20_ = locked20;
        locked80_ = locked80;
    }

private:
    int32_t generation_;
    bool locked20_ = true;
    bool locked80_ = true;
};

} // namespace simulators
