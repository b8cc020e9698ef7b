#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace simulators {

// Reads receive focus records from the board's delay memory the way the
// delay-line engine does: one record per line at the line's base address,
// the same address in each of the four delay tables, each table serving 16
// channels. A record is 88 words; every per-channel value is cut into 2-bit
// digits, least significant first, column by column, and channel n of a
// table keeps its digit in bits 2n and 2n + 1 of the column's word.
class PciSimulatedFocusDecoder {
public:
    // One channel's receive focusing along the line. Depth counts 25 ns of
    // round trip, as the receive clock does.
    struct Channel {
        uint32_t startDepth = 0;   // where the channel joins the aperture
        double startDelay = 0;     // samples of 25 ns, at the start depth
        double slopes[5] = {};     // samples per unit of depth, segment by segment
        double focusDelay = 0;     // samples, held from the focus on
        uint32_t weight = 0;       // apodisation, 0 to 255
        // The delay the channel applies at `depth` (from startDepth on): it
        // climbs from the start delay along the five slopes, each segment
        // ending where the delay has covered 1/2, 3/4, 7/8 and 31/32 of the
        // way to the focus delay, the last one at the focus delay, which
        // then holds.
        double delayAt(double depth) const;
    };
    using Record = std::array<Channel, 64>;

    static constexpr size_t kRecordWords = 88;
    static constexpr size_t kTables = 4;
    static constexpr size_t kTableWords = 0x40000;

    // The record at `base`, from the four tables laid end to end in
    // `delay`; false when it does not lie inside them.
    static bool decode(const std::vector<uint32_t>& delay, uint32_t base, Record& out);
};

} // namespace simulators
