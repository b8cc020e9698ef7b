#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulators {

// What the acquisition engine reads of one rayline entry.
struct PciSimulatedRayline {
    uint32_t duration = 0;    // ticks, without the hardware's own 4
    uint32_t samples = 0;     // 32-bit words of data the line stores
    bool header = false;
    uint32_t headerId = 0;
    uint32_t frameTag = 0;
    uint32_t maxFrame = 0;
    // What the echo synthesis reads: the shoot fired after the line, the
    // gain curve, the receive focus record and its length less one, the
    // receive timing (25 ns ticks) and the sampling.
    uint32_t baseShoot = 0;
    uint32_t baseGain = 0;
    uint32_t countGain = 0;
    uint32_t baseDl = 0;
    uint32_t countDl = 0;
    uint32_t tempoRf = 0;
    uint32_t enableReception = 0;
    uint32_t loadValueDl = 0;
    uint32_t rfDecim = 0;
};

// The rayline table as the board's sequencer engine reads it from rayline
// memory: entries of one byte per word, the entry's bit 0 in its last word.
// Boards of PCI version 3 and up use the wider layout; module versions 4 and
// up a wider first group.
class PciSimulatedRaylineTable {
public:
    // The layout without a maximum frame field counts frames up to this.
    static constexpr uint32_t kDefaultMaxFrame = 16000;

    PciSimulatedRaylineTable(int32_t pciVersion, int32_t moduleVersion);

    size_t entryWords() const { return entryWords_; }
    // The whole entries among the first `count` words.
    std::vector<PciSimulatedRayline> decode(const uint32_t* words, size_t count) const;

private:
    struct Field {
        uint32_t firstBit;
        uint32_t bits;
    };

    uint32_t field(const uint32_t* entry, Field f) const;

    bool wide_;
    uint32_t group1_;
    size_t entryWords_;
};

} // namespace simulators
