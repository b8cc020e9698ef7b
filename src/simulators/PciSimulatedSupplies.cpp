/*
 * Simulates the transmit supplies from register writes through to ADC counts. Writes are latched
 * until a pulse register changes to 128, when the decoder for the module version turns them into
 * level indices and target voltages. Targets reach the outputs only through ADC reads, which also
 * count down the settling delay, so reading changes state. Data registers must therefore be
 * written before the pulse.
 */
#include "simulators/PciSimulatedSupplies.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace simulators {

namespace {

// The supplies' own levels, in volts, by level index.
constexpr double kPlusDefault[16] = {6, 6, 7, 7, 7, 7, 7, 8, 16, 18, 22, 25, 25, 32, 42, 47};
// Negative tables run from the largest magnitude to the smallest, the reverse of the positive
// ones, so index 0 is -47 V here but 6 V there.
constexpr double kMinusDefault[16] = {-47, -42, -32, -26, -26, -22, -19, -16, -8, -7, -7, -7, -7, -7, -6, -6};
constexpr double kPlusModule4[16] = {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 16, 18, 22, 25, 25, 32, 42, 47};
constexpr double kMinusModule4[16] = {-47, -42, -32, -26, -26, -22, -19, -16,
                                      -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5, -2.5};
// Module 5 is set by the codes of its serial interface.
constexpr int kPlusCodes[16] = {122, 220, 225, 229, 235, 237, 240, 242, 244, 246, 249, 251, 252, 253, 254, 255};
// A code's position here is its index in the module 5 voltages: code 16 is at position 9, which
// gives -17.04 V.
constexpr int kMinusCodes[16] = {0, 1, 2, 3, 4, 6, 9, 11, 13, 16, 19, 22, 27, 30, 36, 175};
constexpr double kPlusModule5[16] = {2.24,  9.97,  10.91, 12.29, 14.22, 15.72, 17.59, 19.12,
                                     22.17, 24.73, 27.02, 30.94, 37.32, 40.02, 45.42, 48.68};
constexpr double kMinusModule5[16] = {-48.53, -45.73, -39.76, -36.96, -30.84, -26.57, -24.82, -22.12,
                                      -19.11, -17.04, -15.29, -13.25, -12.08, -10.8,  -9.53,  -2.51};

constexpr uint32_t kPulse = 128;

int indexOfCode(const int (&codes)[16], uint32_t code)
{
    const auto found = std::find(std::begin(codes), std::end(codes), static_cast<int>(code));
    return found == std::end(codes) ? -1 : static_cast<int>(found - std::begin(codes));
}

} // namespace

PciSimulatedSupplies::PciSimulatedSupplies(int generation, int moduleVersion)
    : generation_(generation), module_(moduleVersion)
{
}

void PciSimulatedSupplies::setFactors(double plus, double minus)
{
    factorPlus_ = plus;
    factorMinus_ = minus;
}

void PciSimulatedSupplies::forceOutputs(double plus, double minus)
{
    // The targets are set as well, because the next conversion copies them to the outputs and
    // would otherwise undo the forced values.
    targetPlus_ = outputPlus_ = plus;
    targetMinus_ = outputMinus_ = minus;
    pendingReads_ = 0;
}

void PciSimulatedSupplies::written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value)
{
    // Older generations are decoded by register number alone, whatever the bus and device, and
    // then still fall through to the bus 1 decoding below.
    if (generation_ < 3) {
        if (reg == 5) {
            r5_ = value;
        } else if (reg == 4) {
            if (value == kPulse && r4_ != kPulse)
                clocked(r5_);
            r4_ = value;
        } else if (reg == 6) {
            channel_ = value & 7;
        }
    }
    if (bus != 1 || device != 0)
        return;
    switch (reg) {
    case 1:
        // Compared with the previous value, so repeating 128 has no effect until something else
        // has been written.
        if (value == kPulse && r1_ != kPulse)
            pulsed();
        r1_ = value;
        break;
    case 2: r2_ = value; break;
    case 3: r3_ = value; break;
    case 4:
        if (generation_ >= 3)
            channel_ = value & 7;
        break;
    default: break;
    }
}

bool PciSimulatedSupplies::read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value)
{
    const bool adc = generation_ < 3 ? reg == 6 : (bus == 1 && device == 0 && reg == 3);
    if (!adc)
        return false;
    value = convert(channel_);
    return true;
}

void PciSimulatedSupplies::clocked(uint32_t word)
{
    if (module_ == 1) {
        // The second word of a level command is odd, the first even.
        if (word & 1)
            command(static_cast<int>(((firstWord_ >> 3) & 7) | ((word >> 1) & 1) << 3),
                    static_cast<int>((word >> 2) & 15));
        else
            firstWord_ = word;
    } else if (module_ == 3) {
        // Word 11 acts as the clock, and the bit it shifts in is 1 if the word just before it was
        // 44. lastClocked_ is therefore updated last. Word 52 keeps the latest 24 bits and changes
        // no voltage.
        if (word == 11)
            serialShift_ = (serialShift_ << 1 | (lastClocked_ == 44 ? 1 : 0)) & 0xFFFFFF;
        else if (word == 52)
            serialWord_ = serialShift_;
        lastClocked_ = word;
    }
}

void PciSimulatedSupplies::pulsed()
{
    if (module_ == 2) {
        // One command sets one supply, and the other is passed its current index so that it keeps
        // its level.
        if (r2_ == 8)
            command(static_cast<int>(r3_ & 15), minusIndex_);
        else if (r2_ == 16)
            command(plusIndex_, static_cast<int>(r3_ & 15));
    } else if (module_ == 4 || module_ == 5) {
        // Bits arrive highest first. shift_ is never cleared, so the mask at the latch picks out
        // the last 8 or 16 bits.
        if (r3_ == 5)
            shift_ = (shift_ << 1) | ((r2_ & 4) ? 1 : 0);
        else if (r2_ == 26)
            latchRelayWord(shift_ & (module_ == 4 ? 0xFFu : 0xFFFFu));
    }
}

void PciSimulatedSupplies::latchRelayWord(uint32_t word)
{
    relayWord_ = word;
    if (module_ == 4) {
        command(static_cast<int>(word & 15), static_cast<int>((word >> 4) & 15));
        return;
    }
    // An unknown code leaves that supply off.
    const int plus = indexOfCode(kPlusCodes, word & 0xFF);
    const int minus = indexOfCode(kMinusCodes, (word >> 8) & 0xFF);
    plusIndex_ = plus;
    minusIndex_ = minus;
    targetPlus_ = plus < 0 ? 0.0 : kPlusModule5[plus];
    targetMinus_ = minus < 0 ? 0.0 : kMinusModule5[minus];
    pendingReads_ = settleReads_;
}

// Both indices must lie in 0 to 15. The -1 of an unknown code arises on module 5 alone, which sets
// its targets without coming here.
void PciSimulatedSupplies::command(int plusIndex, int minusIndex)
{
    plusIndex_ = plusIndex;
    minusIndex_ = minusIndex;
    const bool module4 = module_ == 4;
    targetPlus_ = (module4 ? kPlusModule4 : kPlusDefault)[plusIndex];
    targetMinus_ = (module4 ? kMinusModule4 : kMinusDefault)[minusIndex];
    pendingReads_ = settleReads_;
}

uint32_t PciSimulatedSupplies::convert(uint32_t channel)
{
    ++adcReads_;
    // With a settling count of 2, two reads still show the old outputs and the third shows the new
    // ones.
    if (pendingReads_ > 0) {
        --pendingReads_;
    } else {
        outputPlus_ = targetPlus_;
        outputMinus_ = targetMinus_;
    }
    // Full scale is 5 V at the ADC; the dividers scale the supplies by 39 on
    // module 3 and 13 elsewhere, the negative one offset from 5 V.
    const double scale = module_ == 3 ? 39.0 : 13.0;
    // With a scale of 13, 32 V reads 126 and -32 V reads 110. A negative supply at 0 V reads 235,
    // not 0, because of the offset. Other channels read 0.
    double volts = 0.0;
    if (channel == 0)
        volts = outputPlus_ * factorPlus_ / scale;
    else if (channel == 1)
        volts = 5.0 - (5.0 - outputMinus_ * factorMinus_) / scale;
    return static_cast<uint32_t>(std::clamp(std::lround(volts * 255.0 / 5.0), 0L, 255L));
}

} // namespace simulators
