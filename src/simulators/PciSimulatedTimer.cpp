#include "simulators/PciSimulatedTimer.h"

namespace simulators {

namespace {
constexpr uint32_t kData = 0x40004;
constexpr uint32_t kControl = 0x40005;
} // namespace

void PciSimulatedTimer::written(uint32_t, uint32_t, uint32_t reg, uint32_t value)
{
    if (reg == kData) {
        shift_ = shift_ << 8 | (value & 0xFF);
    } else if (reg == kControl) {
        if (value == 1 && control_ != 1)
            loaded_ = shift_;
        control_ = value;
    }
}

bool PciSimulatedTimer::read(uint32_t, uint32_t, uint32_t reg, uint32_t& value)
{
    if (reg != kData)
        return false;
    const uint32_t count = loaded_ - lag_;
    value = (count >> (8 * ((control_ / 2) & 3))) & 0xFF;
    return true;
}

} // namespace simulators
