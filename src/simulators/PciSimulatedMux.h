#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The third generation's multiplexer board as the driver finds it: register
// 6 of bus 2, device 8 reads its version (low two bits) once it has been
// polled a given number of times, 0 before (and always without a board).
class PciSimulatedMux : public PciSimulatedDevice {
public:
    explicit PciSimulatedMux(int32_t generation) : generation_(generation) {}

    void written(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // version 0: no board. It answers on poll n + 1.
    void plug(uint32_t version, uint32_t silentPolls)
    {
        version_ = version;
        silentPolls_ = silentPolls;
        polls_ = 0;
    }
    uint32_t polls() const { return polls_; }

private:
    int32_t generation_;
    uint32_t version_ = 0;
    uint32_t silentPolls_ = 0;
    uint32_t polls_ = 0;
};

} // namespace simulators
