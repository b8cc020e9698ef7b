#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The TEE probe temperature supervisor of the third generation, bus 2,
// device 8, reached while register 1 of bus 2, device 4 routes to it (0x84).
// Register 1 takes its commands: 16 loads the limit from registers 8 (high
// byte) and 9 (low byte), 111 arms it, 1 clears the limit and disarms it.
class PciSimulatedTee : public PciSimulatedDevice {
public:
    explicit PciSimulatedTee(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t, uint32_t, uint32_t, uint32_t&) override { return false; }

    // The raw limit held (0: none) and whether the supervisor watches it.
    uint32_t limit() const { return limit_; }
    bool armed() const { return armed_; }
    // Limit loads refused because the route was not set.
    uint32_t unrouted() const { return unrouted_; }

private:
    int32_t generation_;
    uint32_t route_ = 0;
    uint32_t high_ = 0;
    uint32_t low_ = 0;
    uint32_t limit_ = 0;
    bool armed_ = false;
    uint32_t unrouted_ = 0;
};

} // namespace simulators
