#include "simulators/PciSimulatedRaylineTable.h"

namespace simulators {

namespace {

// Bit places inside the second group, narrow layout then wide.
constexpr uint32_t kDataCount[2][2] = {{281, 14}, {288, 12}};
constexpr uint32_t kHeader[2] = {494, 601};
constexpr uint32_t kHeaderId[2] = {495, 602};
constexpr uint32_t kFrameTag[2] = {499, 606};
constexpr uint32_t kMaxFrameWide = 622;

} // namespace

PciSimulatedRaylineTable::PciSimulatedRaylineTable(int32_t pciVersion, int32_t moduleVersion)
    : wide_(pciVersion >= 3), group1_(moduleVersion >= 4 ? 64 : 24),
      entryWords_((group1_ + (wide_ ? 688 : 552)) / 8)
{
}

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
        line.duration = field(entry, {0, 16});
        line.samples = field(entry, {group1_ + kDataCount[w][0], kDataCount[w][1]});
        line.header = field(entry, {group1_ + kHeader[w], 1}) != 0;
        line.headerId = field(entry, {group1_ + kHeaderId[w], 2});
        line.frameTag = field(entry, {group1_ + kFrameTag[w], 16});
        line.maxFrame = wide_ ? field(entry, {group1_ + kMaxFrameWide, 14}) : kDefaultMaxFrame;
    }
    return lines;
}

} // namespace simulators
