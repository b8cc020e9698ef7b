#include "simulators/PciSimulatedCwClock.h"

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

uint32_t PciSimulatedCwClock::tuningWord() const
{
    return clock_[1] | clock_[2] << 8 | clock_[3] << 16 | clock_[4] << 24;
}

} // namespace simulators
