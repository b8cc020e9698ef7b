#include "simulators/PciSimulatedClocks.h"

namespace simulators {

namespace {
constexpr uint32_t kLocked = 0x10;
constexpr uint32_t kThresholdReached = 0xF;
constexpr uint32_t kPatterns[2][4] = {{85, 240, 170, 15}, {170, 496, 85, 31}};
} // namespace

void PciSimulatedClocks::setPassingWindows(std::vector<std::pair<int, int>> windows)
{
    windows_ = std::move(windows);
    everywhere_ = false;
}

bool PciSimulatedClocks::passes(int clock) const
{
    if (everywhere_)
        return true;
    for (const auto& [first, last] : windows_)
        if (phase_[clock] >= first && phase_[clock] <= last)
            return true;
    return false;
}

void PciSimulatedClocks::step(int clock, int direction)
{
    ++steps_;
    stepDone_[clock] = steps_ != failingStep_;
    if (stepDone_[clock])
        phase_[clock] += direction;
}

void PciSimulatedClocks::testMode(bool pattern)
{
    pattern_ = pattern;
    index_ = {};
}

void PciSimulatedClocks::strobe(Side side)
{
    const int clock = side == Single ? 0 : 1;
    const int k = index_[side]++;
    if (pattern_)
        latched_[side] = kPatterns[clock][k % 4] ^ (passes(clock) ? 0u : 1u);
    else
        latched_[side] = static_cast<uint32_t>(k) ^ (failCounting_ ? 1u : 0u);
}

void PciSimulatedClocks::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    if (generation_ < 3) {
        if (reg == 2) {
            justStrobed_ = value == 8 && justStrobed_;
            if (value == 6 || value == 4)
                step(0, value == 6 ? 1 : -1);
            else if (value == 40) {
                strobe(Single);
                justStrobed_ = true;
            }
        } else if (reg == 13 && (value & 0x40)) {
            testMode(value & 0x10);
        }
        return;
    }
    if (bus == 0 && device == 2 && reg == 2) {
        if (value == 6 || value == 4)
            step(0, value == 6 ? 1 : -1);
        else if (value >= 8 && value % 8 == 0)
            testMode(value / 8 == 4 || value / 8 == 5);
    } else if (bus == 0 && device == 2 && reg == 1) {
        if (value == 6 || value == 4)
            step(1, value == 6 ? 1 : -1);
        else if (value == 32)
            strobe(Single);
    } else if (bus == 2 && device == 6 && reg == 1 && (value & 0x80)) {
        testMode(value & 8);
    } else if (bus == 2 && device == 6 && reg == 6 && value == 1) {
        strobe(Transmit);
    } else if (bus == 1 && device == 0 && reg == 10 && value == 1) {
        strobe(Receive);
    }
}

bool PciSimulatedClocks::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    if (generation_ < 3) {
        if (reg != 2)
            return false;
        value = justStrobed_ ? latched_[Single] : (locked80_ ? kLocked : 0) | (stepDone_[0] ? 1 : 0);
        return true;
    }
    const auto at = [&](uint32_t b, uint32_t d, uint32_t r) { return bus == b && device == d && reg == r; };
    if (at(0, 1, 11))
        value = (locked20_ ? kLocked : 0) | (stepDone_[0] ? 1 : 0);
    else if (at(0, 1, 8))
        value = (locked80_ ? kLocked : 0) | (stepDone_[1] ? 1 : 0);
    else if (at(0, 1, 10))
        value = latched_[Single] & 0xFF;
    else if (at(0, 1, 9) || at(2, 6, 9) || at(1, 0, 8))
        value = kThresholdReached;
    else if (at(2, 6, 8))
        value = latched_[Transmit] >> 8 & 1;
    else if (at(2, 6, 7))
        value = latched_[Transmit] & 0xFF;
    else if (at(1, 0, 7))
        value = latched_[Receive] >> 8 & 1;
    else if (at(1, 0, 6))
        value = latched_[Receive] & 0xFF;
    else
        return false;
    return true;
}

} // namespace simulators
