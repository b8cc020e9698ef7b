#include "simulators/PciSimulatedConnectors.h"

namespace simulators {

namespace {
constexpr uint32_t kCodeStrobe = 0x80;
constexpr uint32_t kCoil = 0x40;
} // namespace

PciSimulatedConnectors::PciSimulatedConnectors(int generation) : generation_(generation) {}

bool PciSimulatedConnectors::isPort(uint32_t bus, uint32_t device, uint32_t reg) const
{
    return generation_ < 3 ? reg == 4 : (bus == 1 && device == 0 && reg == 1);
}

int PciSimulatedConnectors::activeConnector() const
{
    for (int k = 0; k < 3; ++k)
        if (relays_[static_cast<size_t>(k)])
            return k;
    return -1;
}

void PciSimulatedConnectors::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (!isPort(bus, device, reg))
        return;
    // Load on 2 then 6, shift on 1 then 5.
    if (last_ == 2 && value == 6) {
        shiftWord_ = static_cast<uint32_t>(codes_[0]) << 10 | static_cast<uint32_t>(codes_[2]) << 5
                     | static_cast<uint32_t>(codes_[1]);
        shiftPosition_ = 15;
    } else if (last_ == 1 && value == 5 && shiftPosition_ > 0) {
        --shiftPosition_;
    }

    if ((value & kCodeStrobe) && !(last_ & kCodeStrobe) && (value & ~kCodeStrobe) == last_) {
        armed_ = last_;
    } else if (armed_ && value == *armed_ && last_ == (value | kCodeStrobe)) {
        strobed(value);
        armed_.reset();
    } else {
        armed_.reset();
    }
    last_ = value;
}

bool PciSimulatedConnectors::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (!isPort(bus, device, reg))
        return false;
    value = shiftPosition_ < 15 ? (shiftWord_ >> shiftPosition_) & 1 : 0;
    return true;
}

void PciSimulatedConnectors::strobed(uint32_t value)
{
    if (!(value & kCoil))
        return;
    const uint32_t code = (value >> 3) & 7;
    if (code == 0 || code > 6)
        return;
    // Codes 5/6 relay 1, 3/4 relay 2, 1/2 relay 3; odd is on.
    const size_t relay = code >= 5 ? 0 : code >= 3 ? 1 : 2;
    const bool on = (code & 1) != 0;
    if (relays_[relay] != on)
        ++switches_;
    relays_[relay] = on;
}

} // namespace simulators
