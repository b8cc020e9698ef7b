/*
 * Treats the written port lines as serial shift registers, one per AFE. A falling select empties
 * an AFE's register, each rising clock while it is selected adds one bit, and the rising select
 * judges the cycle by its bit count. Reads work from the same shift state, so a driver must sample
 * before it raises the select.
 */
#include "simulators/PciSimulatedAfeBus.h"

namespace simulators {

namespace {
constexpr int kAddressBits = 8;
constexpr int kCycleBits = 24;

uint32_t clockBit(int afe) { return afe < 4 ? 0x01 : 0x02; }
uint32_t dataBit(int afe) { return afe < 4 ? 0x10 : 0x20; }
} // namespace

void PciSimulatedAfeBus::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ != 4 || bus != 2 || device != 12)
        return;
    if (reg == 2)
        selects(value);
    else if (reg == 3)
        lines(value);
}

void PciSimulatedAfeBus::selects(uint32_t value)
{
    for (int i = 0; i < kAfes; ++i) {
        Afe& afe = afes_[i];
        const bool selected = !(value & (1u << i));
        if (selected && !afe.selected) {
            afe.bits = 0;
            afe.shift = 0;
        } else if (!selected && afe.selected) {
            // After 24 clocks the address lies in bits 16 to 23 and the value below it: a shift of
            // 0x051234 stores 0x1234 at register 5.
            const uint32_t address = afe.shift >> 16 & 0xFF;
            if (afe.bits != kCycleBits) {
                ++broken_;
            } else if (!readMode(afe) || address == 0) {
                afe.registers[address] = static_cast<uint16_t>(afe.shift);
                afe.stores.emplace_back(static_cast<int>(address), afe.registers[address]);
            }
        }
        afe.selected = selected;
    }
}

void PciSimulatedAfeBus::lines(uint32_t value)
{
    for (int i = 0; i < kAfes; ++i) {
        Afe& afe = afes_[i];
        const bool rose = !(lines_ & clockBit(i)) && (value & clockBit(i));
        if (!afe.selected || !rose)
            continue;
        afe.shift = afe.shift << 1 | ((value & dataBit(i)) ? 1 : 0);
        ++afe.bits;
    }
    // Kept only after the loop: four AFEs share each clock bit and must see the same edge.
    lines_ = value;
}

bool PciSimulatedAfeBus::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ != 4 || bus != 2 || device != 12 || reg != 4)
        return false;
    value = 0;
    for (int i = 0; i < kAfes; ++i) {
        const Afe& afe = afes_[i];
        if (!afe.selected || !readMode(afe) || afe.bits <= kAddressBits || afe.bits > kCycleBits)
            continue;
        // The address came in the first eight bits of the cycle.
        const uint32_t address = afe.shift >> (afe.bits - kAddressBits) & 0xFF;
        // With 9 bits in, this gives 15, the top bit; with 24 it gives 0.
        const int bit = 15 - (afe.bits - kAddressBits - 1);
        if (afe.registers[address] >> bit & 1)
            value |= 1u << i;
    }
    return true;
}

} // namespace simulators
