#pragma once

#include "daq/daq.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace daq {

// What the box's sequence memory, time-gain memory and front ends get from
// the sequencer's two parameter records.
class SequenceLayout {
public:
    static constexpr int32_t kGainFullScale = 1969;
    static constexpr size_t kTableSize = 312;
    static constexpr size_t kBoards = 4;

    struct Board {
        uint16_t rxDelaySamples = 0;
        uint32_t mask = 0;
        uint32_t activeCount = 0;
        int32_t samples = 0;
        uint8_t decimation = 0;
        std::array<uint8_t, 32> tag{};
    };

    struct FrontEndCodes {
        uint8_t antiAlias = 0;
        uint8_t highPass = 0;
        uint8_t lna = 0;
        uint8_t pga = 0;
    };

    explicit SequenceLayout(const DaqRaylineParams& rayline);

    // Whether a line is long enough for its samples; false as well for a
    // sampling rate of 0 or a shift the arithmetic cannot take.
    static bool timingFits(const DaqRaylineParams& rayline);
    static FrontEndCodes frontEndCodes(const DaqSequenceParams& params);
    // Value of the time-gain curve through the three points at f (0 <= f < 1).
    static uint16_t gainValue(float f, const std::array<float, 3>& x, const std::array<float, 3>& y);

    // The time-gain table needs at least two steps in a line.
    bool gainTableFits() const { return tgcSteps_ >= 2; }
    std::vector<uint8_t> sequenceTable() const;
    std::vector<uint8_t> gainTable(const std::array<float, 3>& x, const std::array<float, 3>& y) const;

    int32_t gainDelay4 = 0;
    int32_t gainOffsetCode = 0;
    int32_t lineClocks = 0;
    uint16_t tgcLength = 0;
    std::array<Board, kBoards> boards;

private:
    int32_t tgcSteps_ = 0;  // tgcLength before it is cut to 16 bits
};

} // namespace daq
