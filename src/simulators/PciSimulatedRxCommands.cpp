/*
 * Models the receive board's registers as the driver reaches them over the bus. Writes collect an
 * address and a value until a strobe moves them to or from the register map, and reads return the
 * last result or the alignment verdict. That verdict combines the try counter with the test
 * patterns found on the AFE bus, which is held by reference and must outlive this object.
 */
#include "simulators/PciSimulatedRxCommands.h"

namespace simulators {

namespace {
constexpr uint32_t kEnable = 0x40;
constexpr uint32_t kStrobe = 0x20;
constexpr uint32_t kWrite = 0x10;
constexpr uint32_t kAligned = 0x08;
// The status register of each AFE.
constexpr uint32_t kAfeStatus[PciSimulatedAfeBus::kAfes] = {84, 85, 20, 21, 52, 53, 116, 117};
} // namespace

PciSimulatedRxCommands::PciSimulatedRxCommands(int32_t generation, const PciSimulatedAfeBus& afes)
    : generation_(generation), afes_(afes)
{
    for (uint32_t address : kAfeStatus)
        registers_[address] = kAligned;
}

void PciSimulatedRxCommands::killAfe(int afe)
{
    // Clears just the aligned bit and leaves the rest of the register as it was.
    registers_[kAfeStatus[afe]] &= ~kAligned;
}

uint32_t PciSimulatedRxCommands::rxRegister(uint32_t address) const
{
    const auto found = registers_.find(address & 0x7F);
    return found == registers_.end() ? 0 : found->second;
}

void PciSimulatedRxCommands::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (!here(bus, device))
        return;
    switch (reg) {
    case 1:
        if (value == 0)
            ++tries_;
        break;
    case 6: address_ = value & 0x7F; break;
    case 7: low_ = value & 0xFF; break;
    case 15: high_ = value & 0x3F; break;
    case 8: strobe(value); break;
    default: break;
    }
}

// The address and value must be in place before the strobe rises. control_ is updated even when no
// access follows, so a strobe held high acts once: 0x50 then 0x70 writes, and a second 0x70 does
// nothing.
void PciSimulatedRxCommands::strobe(uint32_t value)
{
    const bool rising = (value & kStrobe) && !(control_ & kStrobe);
    control_ = value;
    if (!rising || !(value & kEnable))
        return;
    if (value & kWrite) {
        registers_[address_] = high_ << 8 | low_;
        ++writes_;
    } else {
        result_ = rxRegister(address_);
        ++reads_;
    }
    done_ = true;
}

uint32_t PciSimulatedRxCommands::alignmentStatus() const
{
    const auto everyAfeSends = [this](uint16_t pattern) {
        for (int afe = 0; afe < PciSimulatedAfeBus::kAfes; ++afe)
            if (afes_.afeRegister(afe, 2) != pattern)
                return false;
        return true;
    };
    const bool desync = everyAfeSends(0x2000);
    if (!desync && !everyAfeSends(0x4000))
        return kAligned;
    // After failTries(2), tries 1 and 2 fail and the third passes. With atDeskew set, the desync
    // pattern passes regardless of the count.
    const bool failing = tries_ <= failingTries_ && (!failAtDeskew_ || !desync);
    return failing ? kAligned : 0x78;
}

bool PciSimulatedRxCommands::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (!here(bus, device))
        return false;
    switch (reg) {
    case 3: value = alignmentStatus(); return true;
    case 9: value = result_ & 0xFF; return true;
    case 10:
        // A result of 0x1234 reads as 0x34 in register 9 and 0x52 here: low nibble 2, bit 12 moved
        // to bit 6, and the done bit.
        value = (result_ >> 8 & 0xF) | (result_ >> 12 & 3) << 6 | (done_ ? 0x10 : 0);
        return true;
    default: return false;
    }
}

} // namespace simulators
