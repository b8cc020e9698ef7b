#include "simulators/PciSimulatedTee.h"

namespace simulators {

void PciSimulatedTee::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ < 3 || bus != 2)
        return;
    value &= 0xFF;
    if (device == 4 && reg == 1) {
        route_ = value;
        return;
    }
    if (device != 8)
        return;
    if (reg == 8)
        high_ = value;
    else if (reg == 9)
        low_ = value;
    else if (reg == 1 && value == 1) {
        limit_ = 0;
        armed_ = false;
    } else if (reg == 1 && (value == 16 || value == 111)) {
        if (route_ != 0x84) {
            ++unrouted_;
            return;
        }
        if (value == 16)
            limit_ = high_ << 8 | low_;
        else
            armed_ = true;
    }
}

} // namespace simulators
