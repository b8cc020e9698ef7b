/*
 * Simulates synthesiser chips programmed over a bit-banged serial interface. Each write sets a
 * chip's clock, data and latch lines, and lines() acts on the edges between the old and new state.
 * Words shift in while the latch is low and are taken when it rises; a read request makes the next
 * latch-low cycle shift a register out through read().
 */
#include "simulators/PciSimulatedSynthesisers.h"

namespace simulators {

namespace {
constexpr uint32_t kClock = 0x01;
constexpr uint32_t kSynthData = 0x02;
constexpr uint32_t kLatch = 0x04;
constexpr uint32_t kReadRequest = 14;
constexpr uint32_t kClosing = 15;
// Registers 0 to 11 and the closing word.
constexpr uint16_t kProgrammed = 0x0FFF | 1u << kClosing;
} // namespace

void PciSimulatedSynthesisers::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ != 4 || bus != 2 || device != 13 || (reg != 1 && reg != 2))
        return;
    lines(chips_[reg - 1], value);
}

void PciSimulatedSynthesisers::lines(Chip& chip, uint32_t value)
{
    const uint32_t before = chip.lines;
    chip.lines = value;
    const bool latchFell = (before & kLatch) && !(value & kLatch);
    const bool latchRose = !(before & kLatch) && (value & kLatch);
    const bool clockRose = !(before & kClock) && (value & kClock);
    // Handled before the clock, so a clock edge in the same write counts as the first bit of the
    // new cycle.
    if (latchFell)
        chip.bits = 0;
    if (latchFell && chip.readPending) {
        chip.readPending = false;
        chip.reading = true;
        chip.outBits = 0;
    }
    // Bits arrive lowest first and enter at the top, so after 32 clocks the first one is at bit 0.
    // During a read cycle the data line is ignored.
    if (clockRose && !(value & kLatch)) {
        if (chip.reading)
            ++chip.outBits;
        else
            chip.shift = chip.shift >> 1 | ((value & kSynthData) ? 0x80000000u : 0);
        ++chip.bits;
    }
    if (!latchRose)
        return;
    // The rise that ends a read cycle must not be taken as a command, since shift still holds the
    // old request.
    if (chip.reading) {
        chip.reading = false;
        ++chip.readBacks;
        return;
    }
    // A latch edge without a whole word behind it takes nothing.
    if (chip.bits < 32)
        return;
    const uint32_t address = chip.shift & 0xF;
    const uint32_t data = chip.shift >> 4;
    ++chip.words;
    if (address == kReadRequest) {
        chip.readPending = true;
        // The reply has the form of a written word, value above address: request 0x3E returns
        // register 3 shifted up by 4, with 3 in the low nibble.
        chip.out = chip.registers[data & 0xF] << 4 | (data & 0xF);
        return;
    }
    chip.registers[address] = data;
    chip.written |= static_cast<uint16_t>(1u << address);
}

// Lock needs every chip to have received all the required words at least once, in any order.
bool PciSimulatedSynthesisers::locked() const
{
    if (withholdLock_)
        return false;
    for (const Chip& chip : chips_)
        if ((chip.written & kProgrammed) != kProgrammed)
            return false;
    return true;
}

bool PciSimulatedSynthesisers::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ != 4 || bus != 2 || device != 13 || (reg != 3 && reg != 4))
        return false;
    const Chip& chip = chips_[reg - 3];
    // Before the first rising clock of a read cycle the line shows nothing.
    uint32_t bit = 0;
    // The reply goes out lowest bit first: clock n shows bit n - 1. The upper bound also keeps the
    // shift below the word's width.
    if (chip.reading && chip.outBits > 0 && chip.outBits <= 32)
        bit = (chip.out >> (chip.outBits - 1)) & 1;
    value = bit;
    if (reg == 3 && locked())
        value |= 0x02;
    return true;
}

} // namespace simulators
