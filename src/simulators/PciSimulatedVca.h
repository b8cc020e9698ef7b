#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>

namespace simulators {

// The four receive amplifier chips of the third generation behind register 5
// of bus 2, device 3. Bits 2 to 5 of the written byte are the active-low
// selects of chips 0 to 3, bit 1 the data and bit 0 the clock: a selected
// chip shifts the data bit in on each rising clock edge, bit 0 of each byte
// first, and takes the ten bytes as its record when it is deselected after
// exactly 80 bits. Any other count leaves its record as it was.
class PciSimulatedVca : public PciSimulatedDevice {
public:
    using Record = std::array<uint8_t, 10>;
    static constexpr int kChips = 4;

    explicit PciSimulatedVca(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t, uint32_t, uint32_t, uint32_t&) override { return false; }

    // The record a chip holds (all zero before its first), and how many it took.
    const Record& record(int chip) const { return chips_[chip].held; }
    uint32_t records(int chip) const { return chips_[chip].taken; }
    // Records cut short or overrun, over all chips.
    uint32_t badRecords() const { return bad_; }

private:
    struct Chip {
        Record shifting{};
        uint32_t bits = 0;
        Record held{};
        uint32_t taken = 0;
    };

    int32_t generation_;
    std::array<Chip, kChips> chips_{};
    uint32_t last_ = 0xFF;
    uint32_t bad_ = 0;
};

} // namespace simulators
