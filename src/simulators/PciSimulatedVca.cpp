#include "simulators/PciSimulatedVca.h"

namespace simulators {

namespace {
bool selected(uint32_t value, int chip) { return (value >> (2 + chip) & 1) == 0; }
} // namespace

void PciSimulatedVca::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ < 3 || bus != 2 || device != 3 || reg != 5)
        return;
    value &= 0xFF;
    const bool risingClock = (last_ & 1) == 0 && (value & 1) == 1;
    for (int i = 0; i < kChips; ++i) {
        Chip& chip = chips_[i];
        const bool was = selected(last_, i);
        const bool is = selected(value, i);
        if (is && !was) {
            chip.shifting = {};
            chip.bits = 0;
        } else if (was && !is) {
            if (chip.bits == 80) {
                chip.held = chip.shifting;
                ++chip.taken;
            } else {
                ++bad_;
            }
        } else if (is && risingClock) {
            if (chip.bits < 80)
                chip.shifting[chip.bits / 8] |= static_cast<uint8_t>((value >> 1 & 1) << (chip.bits % 8));
            ++chip.bits;
        }
    }
    last_ = value;
}

} // namespace simulators
