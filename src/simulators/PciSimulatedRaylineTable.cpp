/*
 * Turns raw rayline memory into PciSimulatedRayline records. The constructor fixes the layout from
 * the two versions, and decode() then cuts the words into entries and pulls every value out
 * through field(). Positions in the tables count from the end of the first group, so a wider first
 * group shifts them all by the same amount. Nothing changes after construction, so one table can
 * decode any number of buffers.
 */
#include "simulators/PciSimulatedRaylineTable.h"

namespace simulators {

namespace {

// Bit places inside the second group, narrow layout then wide.
constexpr uint32_t kDataCount[2][2] = {{281, 14}, {288, 12}};
// Tables with a single number per layout give just the first bit, and decode() supplies the width,
// which is the same in both layouts. Tables of pairs hold first bit and width.
constexpr uint32_t kHeader[2] = {494, 601};
constexpr uint32_t kHeaderId[2] = {495, 602};
constexpr uint32_t kFrameTag[2] = {499, 606};
constexpr uint32_t kMaxFrameWide = 622;
constexpr uint32_t kBaseShoot[2][2] = {{520, 17}, {648, 18}}; // group 2, from group 1's start
constexpr uint32_t kBaseGain[2][2] = {{37, 17}, {38, 18}};
constexpr uint32_t kCountGain[2] = {54, 56};
constexpr uint32_t kBaseDl[2][2] = {{86, 17}, {88, 18}};
constexpr uint32_t kCountDl[2][2] = {{103, 9}, {106, 11}};
constexpr uint32_t kTempoRf[2] = {475, 581};
constexpr uint32_t kEnableReception[2][2] = {{379, 11}, {448, 16}};
constexpr uint32_t kLoadValueDl[2] = {112, 117};
constexpr uint32_t kRfDecim[2] = {497, 604};

} // namespace

// Entry sizes come out as 72 or 77 words in the narrow layout and 89 or 94 in the wide one.
// entryWords_ is computed from the other two members, so it must stay declared after them.
PciSimulatedRaylineTable::PciSimulatedRaylineTable(int32_t pciVersion, int32_t moduleVersion)
    : wide_(pciVersion >= 3), group1_(moduleVersion >= 4 ? 64 : 24),
      entryWords_((group1_ + (wide_ ? 688 : 552)) / 8)
{
}

// Gathers the value bit by bit, lowest first, so a field may straddle words. In a 72-word entry,
// bit 305 is bit 1 of word 71 - 38 = 33.
uint32_t PciSimulatedRaylineTable::field(const uint32_t* entry, Field f) const
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < f.bits; ++i) {
        const uint32_t bit = f.firstBit + i;
        const uint32_t word = entry[entryWords_ - 1 - bit / 8];
        value |= ((word >> (bit % 8)) & 1u) << i;
    }
    return value;
}

std::vector<PciSimulatedRayline> PciSimulatedRaylineTable::decode(const uint32_t* words, size_t count) const
{
    const int w = wide_ ? 1 : 0;
    std::vector<PciSimulatedRayline> lines(count / entryWords_);
    for (size_t i = 0; i < lines.size(); ++i) {
        const uint32_t* entry = words + i * entryWords_;
        PciSimulatedRayline& line = lines[i];
        // The duration sits in the first group, so it takes no group1_ offset.
        line.duration = field(entry, {0, 16});
        line.samples = field(entry, {group1_ + kDataCount[w][0], kDataCount[w][1]});
        line.header = field(entry, {group1_ + kHeader[w], 1}) != 0;
        line.headerId = field(entry, {group1_ + kHeaderId[w], 2});
        line.frameTag = field(entry, {group1_ + kFrameTag[w], 16});
        line.baseShoot = field(entry, {group1_ + kBaseShoot[w][0], kBaseShoot[w][1]});
        line.baseGain = field(entry, {group1_ + kBaseGain[w][0], kBaseGain[w][1]});
        line.countGain = field(entry, {group1_ + kCountGain[w], 12});
        line.baseDl = field(entry, {group1_ + kBaseDl[w][0], kBaseDl[w][1]});
        line.countDl = field(entry, {group1_ + kCountDl[w][0], kCountDl[w][1]});
        line.tempoRf = field(entry, {group1_ + kTempoRf[w], 16});
        line.enableReception = field(entry, {group1_ + kEnableReception[w][0], kEnableReception[w][1]});
        line.loadValueDl = field(entry, {group1_ + kLoadValueDl[w], 9});
        line.rfDecim = field(entry, {group1_ + kRfDecim[w], 2});
        line.maxFrame = wide_ ? field(entry, {group1_ + kMaxFrameWide, 14}) : kDefaultMaxFrame;
    }
    return lines;
}

} // namespace simulators
