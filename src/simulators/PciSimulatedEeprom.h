#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace simulators {

// The bridge's serial EEPROM: 256 words of 16 bits behind a Microwire line
// (chip select, clock, data in, data out). Programming completes at once.
class PciSimulatedEeprom {
public:
    static constexpr size_t kWords = 256;

    PciSimulatedEeprom();

    // One sample of the lines; data in is taken on each rising clock edge
    // while chip select is high, and a falling chip select ends the command.
    void drive(bool chipSelect, bool clock, bool dataIn);
    bool dataOut() const { return dataOut_; }

    uint16_t word(size_t index) const { return words_.at(index); }
    void setWord(size_t index, uint16_t value) { words_.at(index) = value; }
    bool writeEnabled() const { return writeEnabled_; }
    uint32_t wordsRead() const { return wordsRead_; }
    uint32_t wordsWritten() const { return wordsWritten_; }

private:
    enum class Phase { Idle, Opcode, Address, ReadData, WriteData, Done };

    void clockIn(bool bit);
    void endCommand();

    std::array<uint16_t, kWords> words_{};
    Phase phase_ = Phase::Idle;
    uint32_t opcode_ = 0;
    uint32_t address_ = 0;
    uint32_t data_ = 0;
    int bits_ = 0;
    bool chipSelect_ = false;
    bool clock_ = false;
    bool dataOut_ = false;
    bool writeEnabled_ = false;
    uint32_t wordsRead_ = 0;
    uint32_t wordsWritten_ = 0;
};

} // namespace simulators
