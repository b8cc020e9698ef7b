/*
 * Latches register bytes for bus 0, device 3, turns control edges into table stores, and answers
 * version polls on bus 2, device 8, from generation 3 on.
 */
#include "simulators/PciSimulatedMux.h"

namespace simulators {

void PciSimulatedMux::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ < 3 || bus != 0 || device != 3 || reg >= registers_.size())
        return;
    // Taken before the overwrite: control 2 then 6 stores once, and a repeated 6 stores nothing.
    const uint32_t before = registers_[1];
    registers_[reg] = value & 0xFF;
    const bool storing = reg == 1 && (value & 2) && (value & 4) && !(before & 4);
    if (storing) {
        const uint32_t address = registers_[2] | registers_[3] << 8;
        table_[address] = static_cast<uint16_t>(registers_[4] | registers_[5] << 8);
        ++stores_;
    }
}

bool PciSimulatedMux::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ < 3 || bus != 2 || device != 8 || reg != 6)
        return false;
    ++polls_;
    value = polls_ > silentPolls_ ? version_ & 3 : 0;
    return true;
}

} // namespace simulators
