#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>

namespace simulators {

// The CW clock synthesiser (bus 2, device 5) and delay programmer (bus 2,
// device 10) of the third generation as their registers hold the settings:
// the tuning word in registers 1 to 4 (low byte first), a in 7 and 8, b in 9
// and 10 (two bits), c in 11 and 12 (four bits); the delay programmer's
// eight registers 1 to 8. Register 13 takes the synthesiser's commands and
// reads its status: after command 6 bit 0x10 (reference locked), after 7 bit
// 0x08 (output locked), after 3 bit 0x20 (running), unless the test makes it
// withhold them.
class PciSimulatedCwClock : public PciSimulatedDevice {
public:
    explicit PciSimulatedCwClock(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // From this command on (6, 7 or 3) the status never shows its bit.
    void withholdFrom(uint32_t command) { withheldFrom_ = command; }

    uint32_t tuningWord() const;
    uint32_t a() const { return clock_[7] | clock_[8] << 8; }
    uint32_t b() const { return clock_[9] | (clock_[10] & 0x3) << 8; }
    uint32_t c() const { return clock_[11] | (clock_[12] & 0xF) << 8; }
    // Delay programmer register 1 to 8.
    uint32_t delay(int reg) const { return delays_[reg]; }

private:
    int32_t generation_;
    std::array<uint32_t, 16> clock_{};
    std::array<uint32_t, 9> delays_{};
    uint32_t withheldFrom_ = 0;
};

} // namespace simulators
