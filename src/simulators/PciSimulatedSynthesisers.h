#pragma once

#include "simulators/PciSimulatedDevice.h"

#include <array>
#include <cstdint>

namespace simulators {

// The fourth generation's two clock synthesisers on bus 2, device 13, each
// behind its own line register (1 and 2): bit 0 clock, bit 1 data, bit 2
// latch enable. With the latch low every rising clock shifts the data line
// in, least significant bit first; the latch rising takes the last 32 bits
// as a word (when at least 32 bits came): address in bits 0 to 3, data above. Address 14 asks for a
// register: through the next latch-low cycle the rising clocks shift that
// register's word (data above its address) out on bit 0 of register 3
// (synthesiser 0) or 4 (synthesiser 1), least significant bit first, and
// that cycle writes nothing. Register 3 bit 1 shows the PLL lock once both
// have received registers 0 to 11 and the closing word at address 15.
class PciSimulatedSynthesisers : public PciSimulatedDevice {
public:
    explicit PciSimulatedSynthesisers(int32_t generation) : generation_(generation) {}

    void written(uint32_t bus, uint32_t device, uint32_t reg, uint32_t value) override;
    bool read(uint32_t bus, uint32_t device, uint32_t reg, uint32_t& value) override;

    // A PLL that never locks.
    void withholdLock(bool withhold) { withholdLock_ = withhold; }
    // The 28-bit data last written at an address (0 to 15) of a synthesiser.
    uint32_t data(int synthesiser, int address) const { return chips_[synthesiser].registers[address]; }
    // Words latched (read-back requests included; read cycles not).
    uint32_t words(int synthesiser) const { return chips_[synthesiser].words; }
    // Register read-backs shifted out.
    uint32_t readBacks(int synthesiser) const { return chips_[synthesiser].readBacks; }
    bool locked() const;

private:
    struct Chip {
        uint32_t lines = 0;
        uint32_t shift = 0;
        int bits = 0; // clocked since the latch fell
        std::array<uint32_t, 16> registers{};
        uint16_t written = 0; // one bit per address
        uint32_t words = 0;
        uint32_t readBacks = 0;
        bool readPending = false;
        bool reading = false;
        uint32_t out = 0;
        int outBits = 0;
    };
    void lines(Chip& chip, uint32_t value);

    int32_t generation_;
    std::array<Chip, 2> chips_{};
    bool withholdLock_ = false;
};

} // namespace simulators
