#include "daq/SequenceLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace daq {

namespace {

// The box's tag words; board b carries them rotated by b.
constexpr std::array<uint64_t, 4> kTags = {0x18CCDCA8D0E4D69EULL, 0xA995320EA7802D29ULL, 0x850612F49F8E7F71ULL,
                                           0xC3970D8507CCD2EEULL};
constexpr int32_t kGainStepTwice = 2350;
constexpr size_t kBoardRecordSize = 76;
constexpr size_t kFillerBytes = 30;

// The layout's arithmetic is 32-bit and wraps like the box's own tools.
int32_t wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void putBigEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

std::array<uint8_t, 32> tagOf(size_t board)
{
    std::array<uint8_t, 32> tag{};
    for (size_t k = 0; k < 4; ++k) {
        const uint64_t word = kTags[(k + board) % 4];
        for (size_t i = 0; i < 8; ++i)
            tag[8 * k + i] = static_cast<uint8_t>(word >> (8 * i));
    }
    return tag;
}

void writeBoardRecord(uint8_t* out, const SequenceLayout::Board& b)
{
    const auto samples = static_cast<uint32_t>(b.samples);
    putBigEndian(out, (b.mask << 16) | b.rxDelaySamples);
    putBigEndian(out + 4, (b.activeCount << 16) | (samples << 23) | 0x00400000u | (b.mask >> 16));
    putBigEndian(out + 8, 0xFFFF8000u | (samples >> 9));
    std::array<uint8_t, 60> source{};
    std::fill_n(source.begin(), kFillerBytes, 0xFF);
    std::copy_n(b.tag.begin(), 30, source.begin() + kFillerBytes);
    for (size_t k = 0; k < source.size(); ++k)
        out[12 + (k & ~size_t{3}) + 3 - (k & 3)] = source[k];
    putBigEndian(out + 72, ((uint32_t{b.decimation} & 3u) << 16) | (uint32_t{b.tag[31]} << 8) | b.tag[30]);
}

} // namespace

SequenceLayout::SequenceLayout(const DaqRaylineParams& r)
{
    const int32_t sampling = r.sampling;
    gainDelay4 = wrap(int64_t{r.gainDelay} * 4);
    gainOffsetCode = wrap(int64_t{r.gainOffset} * 123) / 100 & 0xFF;
    lineClocks = wrap(int64_t{r.lineDuration} * sampling);
    if (sampling != 0) {
        const int32_t perLine = wrap(int64_t{lineClocks} * 1000) / sampling;
        tgcSteps_ = wrap(int64_t{perLine} - int64_t{gainDelay4} * 250) / kGainStepTwice - 2;
    }
    tgcLength = static_cast<uint16_t>(tgcSteps_);
    for (size_t b = 0; b < kBoards; ++b) {
        Board& board = boards[b];
        board.rxDelaySamples = static_cast<uint16_t>(wrap(int64_t{sampling} * r.rxDelay));
        board.mask = r.channelMasks ? r.channelMasks[b] : 0;
        board.activeCount = static_cast<uint32_t>(std::popcount(board.mask));
        board.samples = r.numSamples;
        board.decimation = r.decimation;
        board.tag = tagOf(b);
    }
}

bool SequenceLayout::timingFits(const DaqRaylineParams& r)
{
    const int32_t s = r.sampling;
    const int32_t d = r.decimation;
    if (s == 0 || d > 30)
        return false;
    const int32_t line = wrap(int64_t{r.lineDuration} * s) >> d;
    const int32_t needed = wrap(int64_t{wrap(int64_t{r.numSamples} << d)} + int64_t{r.rxDelay} * s + 500) / s;
    return line >= needed;
}

SequenceLayout::FrontEndCodes SequenceLayout::frontEndCodes(const DaqSequenceParams& p)
{
    FrontEndCodes codes;
    const int32_t aa = p.antiAliasSelect;
    codes.antiAlias = aa >= 0 && aa <= 14 && aa != 7 ? static_cast<uint8_t>(aa * 16) : 0x30;
    codes.highPass = p.highPassSelect >= 0 && p.highPassSelect <= 7 ? static_cast<uint8_t>(p.highPassSelect) : 0;
    codes.lna = p.lnaGain >= 0 && p.lnaGain <= 2 ? static_cast<uint8_t>(p.lnaGain) : 0;
    codes.pga = p.pgaGain >= 0 && p.pgaGain <= 3 ? static_cast<uint8_t>(p.pgaGain * 4) : 0;
    return codes;
}

uint16_t SequenceLayout::gainValue(float f, const std::array<float, 3>& x, const std::array<float, 3>& y)
{
    size_t i = 0;
    while (i < 3 && x[i] <= f)
        ++i;
    float value = 0.0f;
    if (i == 0) {
        const float s = x[0] == 0.0f ? 0.0f : y[0] / x[0];
        value = static_cast<float>(kGainFullScale) * f * s;
    } else if (i < 3) {
        const float s = x[i] == x[i - 1] ? 0.0f : (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        value = ((f - x[i - 1]) * s + y[i - 1]) * static_cast<float>(kGainFullScale);
    } else {
        const float s = x[2] == 1.0f ? 0.0f : (1.0f - y[2]) / (1.0f - x[2]);
        value = ((f - x[2]) * s + y[2]) * static_cast<float>(kGainFullScale);
    }
    // Out of range converts to the integer indefinite value, as the box's
    // tools did; it then reads as 0 in 16 bits.
    const bool fits = std::isfinite(value) && value > -2147483648.0f && value < 2147483648.0f;
    const auto truncated = static_cast<uint16_t>(fits ? static_cast<int32_t>(value) : std::numeric_limits<int32_t>::min());
    return std::min<uint16_t>(truncated, static_cast<uint16_t>(kGainFullScale));
}

std::vector<uint8_t> SequenceLayout::sequenceTable() const
{
    std::vector<uint8_t> table(kTableSize, 0);
    const auto offsetCode = static_cast<uint32_t>(gainOffsetCode);
    putBigEndian(table.data(), (offsetCode << 26) | static_cast<uint32_t>(gainDelay4));
    putBigEndian(table.data() + 4,
                 0x80000000u | ((2u * tgcLength + 1u) << 6) | ((offsetCode >> 6) & 0x3Fu));
    for (size_t b = 0; b < kBoards; ++b)
        writeBoardRecord(table.data() + 8 + kBoardRecordSize * b, boards[b]);
    return table;
}

std::vector<uint8_t> SequenceLayout::gainTable(const std::array<float, 3>& x, const std::array<float, 3>& y) const
{
    if (tgcLength < 2)
        return {};
    const size_t count = 2 * size_t{tgcLength} - 2;
    std::vector<uint16_t> values(count);
    for (size_t k = 0; k < count; ++k)
        values[k] = gainValue(static_cast<float>(k) / static_cast<float>(count), x, y);
    std::vector<uint8_t> table(2 * count, 0);
    const size_t words = count / 2;
    for (size_t j = 0; j + 1 < words; ++j)
        putBigEndian(table.data() + 4 * j, (uint32_t{values[2 * j + 1]} << 16) | values[2 * j]);
    return table;
}

} // namespace daq
