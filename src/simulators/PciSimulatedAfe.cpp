#include "simulators/PciSimulatedAfe.h"

namespace simulators {

namespace {
constexpr uint32_t kAfeStrobe = 0x20;
constexpr uint32_t kWriteEnable = 0x10;
} // namespace

void PciSimulatedAfe::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (!here(bus, device))
        return;
    if (reg == 6) {
        address_ = value & 0x7F;
        armed_ = true;
    } else if (reg == 7) {
        low_ = value & 0xFF;
        armed_ = true;
    } else if (reg == 8) {
        const bool rising = (value & kAfeStrobe) && !(strobe_ & kAfeStrobe);
        strobe_ = value;
        if (!rising)
            return;
        // The first strobe after a new address or value takes the access:
        // with the read-back bit it carries data, without it only addresses
        // the register. Every strobe latches the register for reading.
        if (armed_) {
            ++accesses_;
            if (value & kWriteEnable)
                registers_[address_] = (value & 0xF) << 8 | low_;
            armed_ = false;
        }
        last_ = registers_.count(address_) ? registers_[address_] : 0;
    }
}

bool PciSimulatedAfe::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (!here(bus, device))
        return false;
    if (reg == 9) {
        value = last_ & 0xFF;
        return true;
    }
    if (reg == 10) {
        value = (last_ >> 8) & 0xF;
        return true;
    }
    if (reg == 3) {
        uint32_t status = 0;
        switch (configuration_) {
        case 0: status = 0x78; break;
        case 15: status = 0x18; break;
        case 240: status = 0x60; break;
        default: break;
        }
        value = failing_ ? 0 : status;
        return true;
    }
    return false;
}

uint32_t PciSimulatedAfe::afeRegister(uint32_t address) const
{
    const auto found = registers_.find(address);
    return found == registers_.end() ? 0 : found->second;
}

} // namespace simulators
