#include "simulators/PciSimulatedTimer.h"

namespace simulators {

namespace {
constexpr uint32_t kTimerData = 0x40004;
constexpr uint32_t kTimerControl = 0x40005;
constexpr uint32_t kFourthControl = 7;
} // namespace

void PciSimulatedTimer::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ == 4) {
        writtenFourth(bus, device, reg, value);
        return;
    }
    if (reg == kTimerData) {
        shift_ = shift_ << 8 | (value & 0xFF);
    } else if (reg == kTimerControl) {
        if (value == 1 && control_ != 1)
            loaded_ = shift_;
        control_ = value;
    }
}

void PciSimulatedTimer::writtenFourth(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (bus != 1 || device != 5)
        return;
    if (reg >= 3 && reg <= 6) {
        bytes_[reg - 3] = value & 0xFF;
    } else if (reg == kFourthControl) {
        if (value == 2 && control_ != 2)
            loaded_ = bytes_[0] | bytes_[1] << 8 | bytes_[2] << 16 | bytes_[3] << 24;
        if (value == 3 && control_ != 3)
            ++armings_;
        control_ = value;
    }
}

bool PciSimulatedTimer::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    const uint32_t count = loaded_ - lag_;
    if (generation_ == 4) {
        if (bus != 1 || device != 5 || reg < 3 || reg > 6)
            return false;
        value = count >> (8 * (reg - 3)) & 0xFF;
        return true;
    }
    if (reg != kTimerData)
        return false;
    value = (count >> (8 * ((control_ / 2) & 3))) & 0xFF;
    return true;
}

} // namespace simulators
