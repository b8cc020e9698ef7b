#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <cstdint>

namespace simulators {

// The receive firmware's 32-bit timer.
// Up to the third generation: loaded a byte at a time, most significant
// first, through 0x40004 and started by 0x40005 <- 1; with 0x40005 at 0, 2,
// 4 or 6, 0x40004 reads back byte 0 to 3 of the count, which has run down by
// the lag since the load.
// Fourth generation (bus 1, device 5): registers 3 to 6 hold bytes 0 to 3;
// register 7 <- 2 loads them, after which 3 to 6 read back the count less
// the lag (none unless set); 7 <- 3 arms the timer for the run.
class PciSimulatedTimer : public PciSimulatedDevice {
public:
    explicit PciSimulatedTimer(int32_t generation = 3) : generation_(generation), lag_(generation == 4 ? 0 : 10) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    void setLag(uint32_t lag) { lag_ = lag; }
    uint32_t loaded() const { return loaded_; }
    // Fourth generation: times 7 <- 3 came.
    uint32_t armings() const { return armings_; }

private:
    void writtenFourth(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value);

    int32_t generation_;
    uint32_t shift_ = 0;
    uint32_t loaded_ = 0;
    uint32_t control_ = 0;
    uint32_t lag_;
    uint32_t bytes_[4] = {};
    uint32_t armings_ = 0;
};

} // namespace simulators
