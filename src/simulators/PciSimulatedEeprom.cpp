#include "simulators/PciSimulatedEeprom.h"

namespace simulators {

namespace {
constexpr int kOpcodeBits = 2;
constexpr int kEepromAddressBits = 8;
constexpr int kDataBits = 16;
constexpr uint32_t kRead = 2;
constexpr uint32_t kEepromWrite = 1;
constexpr uint32_t kExtended = 0;
} // namespace

PciSimulatedEeprom::PciSimulatedEeprom()
{
    words_.fill(0xFFFF);
}

void PciSimulatedEeprom::drive(bool chipSelect, bool clock, bool dataIn)
{
    if (chipSelect_ && !chipSelect)
        endCommand();
    const bool rising = chipSelect && clock && !clock_;
    chipSelect_ = chipSelect;
    clock_ = clock;
    if (rising)
        clockIn(dataIn);
}

void PciSimulatedEeprom::clockIn(bool bit)
{
    switch (phase_) {
    case Phase::Idle:
        // Leading zeros before the start bit are ignored.
        if (bit) {
            phase_ = Phase::Opcode;
            opcode_ = 0;
            bits_ = 0;
        }
        return;
    case Phase::Opcode:
        opcode_ = (opcode_ << 1) | (bit ? 1u : 0u);
        if (++bits_ == kOpcodeBits) {
            phase_ = Phase::Address;
            address_ = 0;
            bits_ = 0;
        }
        return;
    case Phase::Address:
        address_ = (address_ << 1) | (bit ? 1u : 0u);
        if (++bits_ < kEepromAddressBits)
            return;
        bits_ = 0;
        data_ = 0;
        if (opcode_ == kRead) {
            phase_ = Phase::ReadData;
            data_ = words_[address_ % kWords];
            ++wordsRead_;
        } else if (opcode_ == kEepromWrite) {
            phase_ = Phase::WriteData;
        } else {
            // Extended commands: the two top address bits tell enable (11) from disable (00).
            const uint32_t sub = address_ >> (kEepromAddressBits - 2);
            if (opcode_ == kExtended && sub == 3)
                writeEnabled_ = true;
            else if (opcode_ == kExtended && sub == 0)
                writeEnabled_ = false;
            phase_ = Phase::Done;
        }
        return;
    case Phase::ReadData:
        // Each clock shifts out the next bit, most significant first.
        if (bits_ < kDataBits) {
            dataOut_ = ((data_ >> (kDataBits - 1 - bits_)) & 1) != 0;
            ++bits_;
        }
        return;
    case Phase::WriteData:
        if (bits_ < kDataBits) {
            data_ = (data_ << 1) | (bit ? 1u : 0u);
            ++bits_;
        }
        return;
    case Phase::Done:
        return;
    }
}

void PciSimulatedEeprom::endCommand()
{
    if (phase_ == Phase::WriteData && bits_ == kDataBits && writeEnabled_) {
        words_[address_ % kWords] = static_cast<uint16_t>(data_);
        ++wordsWritten_;
    }
    phase_ = Phase::Idle;
    bits_ = 0;
    dataOut_ = false;
}

} // namespace simulators
