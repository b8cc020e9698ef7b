#include "simulators/PciSimulatedCwClock.h"

#include <utility>

namespace simulators {

void PciSimulatedCwClock::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ < 3 || bus != 2)
        return;
    if (device == 5 && reg < clock_.size())
        clock_[reg] = value & 0xFF;
    else if (device == 10 && reg >= 1 && reg < delays_.size())
        delays_[reg] = value & 0xFF;
}

bool PciSimulatedCwClock::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ < 3 || bus != 2 || device != 5 || reg != 13)
        return false;
    // The start sequence runs 6, 7, 3: a withheld step withholds the later ones too.
    constexpr std::array<std::pair<uint32_t, uint32_t>, 3> kStatus{{{6, 0x10}, {7, 0x08}, {3, 0x20}}};
    const uint32_t command = clock_[13];
    value = command;
    bool withheld = false;
    for (auto [step, bit] : kStatus) {
        withheld = withheld || step == withheldFrom_;
        if (step == command && !withheld)
            value |= bit;
    }
    return true;
}

uint32_t PciSimulatedCwClock::tuningWord() const
{
    return clock_[1] | clock_[2] << 8 | clock_[3] << 16 | clock_[4] << 24;
}

} // namespace simulators
