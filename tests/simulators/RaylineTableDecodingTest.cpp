#include "simulators/PciSimulatedPassSynthesis.h"
#include "simulators/PciSimulatedRaylineTable.h"

#include <gtest/gtest.h>

namespace {

using simulators::PciSimulatedRayline;
using simulators::PciSimulatedRaylineTable;

// Bit places written out by hand for each board: first bit of the second
// group, and the second group's bits of the data count, header flag, header
// id, frame tag and maximum frame (0: none in that layout), then the receive
// focus record's base and count, each with its width.
struct Board {
    int32_t pciVersion;
    int32_t moduleVersion;
    size_t entryWords;
    uint32_t group1;
    uint32_t dataCount, dataBits, header, headerId, frameTag, maxFrame;
    uint32_t baseDl, baseDlBits, countDl, countDlBits;
};

const Board kBoards[] = {
    {2, 3, 72, 24, 281, 14, 494, 495, 499, 0, 86, 17, 103, 9},
    {2, 5, 77, 64, 281, 14, 494, 495, 499, 0, 86, 17, 103, 9},
    {3, 3, 89, 24, 288, 12, 601, 602, 606, 622, 88, 18, 106, 11},
    {4, 5, 94, 64, 288, 12, 601, 602, 606, 622, 88, 18, 106, 11},
};

void setBits(std::vector<uint32_t>& table, size_t entryStart, size_t entryWords, uint32_t firstBit, uint32_t bits,
             uint32_t value)
{
    for (uint32_t i = 0; i < bits; ++i) {
        const uint32_t bit = firstBit + i;
        table[entryStart + entryWords - 1 - bit / 8] |= ((value >> i) & 1u) << bit % 8;
    }
}

TEST(RaylineTableDecodingTest, FieldsComeFromEachBoardsLayout)
{
    for (const Board& b : kBoards) {
        SCOPED_TRACE(testing::Message() << "PCI " << b.pciVersion << " module " << b.moduleVersion);
        const PciSimulatedRaylineTable decoder(b.pciVersion, b.moduleVersion);
        ASSERT_EQ(decoder.entryWords(), b.entryWords);

        // Two entries with different values, and a partial third that is ignored.
        std::vector<uint32_t> table(2 * b.entryWords + 5);
        for (size_t line = 0; line < 2; ++line) {
            const size_t at = line * b.entryWords;
            setBits(table, at, b.entryWords, 0, 16, 0xBEEF - line);
            setBits(table, at, b.entryWords, b.group1 + b.dataCount, b.dataBits, 0x7FF - line);
            setBits(table, at, b.entryWords, b.group1 + b.header, 1, 1 - line);
            setBits(table, at, b.entryWords, b.group1 + b.headerId, 2, 3 - line);
            setBits(table, at, b.entryWords, b.group1 + b.frameTag, 16, 0xA55A + line);
            if (b.maxFrame)
                setBits(table, at, b.entryWords, b.group1 + b.maxFrame, 14, 0x2ABC + line);
            // The widest values each field holds, less the line.
            setBits(table, at, b.entryWords, b.group1 + b.baseDl, b.baseDlBits, (1u << b.baseDlBits) - 1 - line);
            setBits(table, at, b.entryWords, b.group1 + b.countDl, b.countDlBits, (1u << b.countDlBits) - 1 - line);
        }
        table.back() = 0xFF;

        const std::vector<PciSimulatedRayline> lines = decoder.decode(table.data(), table.size());
        ASSERT_EQ(lines.size(), 2u);
        for (uint32_t line = 0; line < 2; ++line) {
            EXPECT_EQ(lines[line].duration, 0xBEEF - line);
            EXPECT_EQ(lines[line].samples, 0x7FF - line);
            EXPECT_EQ(lines[line].header, line == 0);
            EXPECT_EQ(lines[line].headerId, 3 - line);
            EXPECT_EQ(lines[line].frameTag, 0xA55A + line);
            EXPECT_EQ(lines[line].maxFrame, b.maxFrame ? 0x2ABC + line : PciSimulatedRaylineTable::kDefaultMaxFrame);
            EXPECT_EQ(lines[line].baseDl, (1u << b.baseDlBits) - 1 - line);
            EXPECT_EQ(lines[line].countDl, (1u << b.countDlBits) - 1 - line);
        }
    }
}

// The counters a pass writes in its header tags, in the order of the lines.
std::vector<uint32_t> headerCounters(const simulators::PciSimulatedPass& pass, size_t samplesPerLine)
{
    std::vector<uint32_t> counters;
    for (size_t at = 0; at + 4 <= pass.bytes.size(); at += 4 * (1 + samplesPerLine)) {
        const uint32_t word = pass.bytes[at] | pass.bytes[at + 1] << 8 | pass.bytes[at + 2] << 16 |
                              static_cast<uint32_t>(pass.bytes[at + 3]) << 24;
        counters.push_back(word & 0xFFFF);
    }
    return counters;
}

TEST(RaylineTableDecodingTest, EveryHeaderTakesItsIdsNextCounter)
{
    // PCI 3, module 3: two frames of id 0 (at most frame 2) and one of id 1
    // in every pass, one sample each.
    const Board& b = kBoards[2];
    auto tables = std::make_shared<simulators::PciSimulatedTables>();
    tables->pciVersion = b.pciVersion;
    tables->moduleVersion = b.moduleVersion;
    tables->testPattern = true;
    tables->rayline.assign(3 * b.entryWords, 0);
    const uint32_t ids[] = {0, 0, 1};
    for (size_t line = 0; line < 3; ++line) {
        const size_t at = line * b.entryWords;
        setBits(tables->rayline, at, b.entryWords, 0, 16, 100);
        setBits(tables->rayline, at, b.entryWords, b.group1 + b.dataCount, b.dataBits, 1);
        setBits(tables->rayline, at, b.entryWords, b.group1 + b.header, 1, 1);
        setBits(tables->rayline, at, b.entryWords, b.group1 + b.headerId, 2, ids[line]);
        setBits(tables->rayline, at, b.entryWords, b.group1 + b.maxFrame, 14, 2);
    }
    auto phantom = std::make_shared<simulators::PciSimulatedPhantom>();
    simulators::PciSimulatedPassSynthesis synthesis;

    std::array<uint32_t, 4> counters{};
    const std::vector<std::vector<uint32_t>> expected = {{0, 1, 0}, {2, 0, 1}, {1, 2, 2}, {0, 1, 0}};
    for (uint64_t pass = 0; pass < expected.size(); ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const simulators::PciSimulatedPass out = synthesis.run(tables, phantom, pass, counters);
        EXPECT_EQ(headerCounters(out, 1), expected[pass]);
        counters = out.frameCounters;
    }
    EXPECT_EQ(counters[0], 2u);
    EXPECT_EQ(counters[1], 1u);
    EXPECT_EQ(counters[2], 0u);
}

} // namespace
