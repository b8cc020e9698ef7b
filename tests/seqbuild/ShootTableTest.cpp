/*
 * Builds transmit blocks with ShootTable for hardware revisions 1 to 4 and reads them back with
 * the simulated board's decoder, so the checks concern what the board would drive rather than the
 * encoder's own view. The usual path is a shootInfo from shootAt, ShootTable::add, then
 * decodeFirst and comparison of channels, delays and pulse. Other cases cover keys, addresses,
 * clamping, buffer growth and the dump file. Addresses and table sizes count 32-bit words, while
 * the capacity counts bytes.
 */
#include "FocusRecord.h"

#include "ecg/EcgTestBench.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/ShootTable.h"
#include "seqbuild/TimeDelays.h"
#include "simulators/PciSimulatedShootDecoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using simulators::PciSimulatedShoot;
using simulators::PciSimulatedShootDecoder;

// The aperture runs from the integer part of centre, minus halfApt, plus 1, over 2 * halfApt
// elements. Centre 64 with halfApt 4 gives 61 to 68, and 20.5 with 8 gives 13 to 28.
Shoot::shootInfo shootAt(double centre, int halfApt, int txFreq = 5000000, const char* shape = "+-")
{
    Shoot::shootInfo d;
    d.centreElement = centre;
    d.focusDistance = 20000;
    d.halfApt = halfApt;
    d.txFreq = txFreq;
    d.pulseShape = shape;
    return d;
}

// The first shoot as the board's transmit engine reads it.
PciSimulatedShoot decodeFirst(const ShootTable& table, bool cw = false)
{
    // getAddress is an offset in words, so it can be added directly to the uint32_t pointer. The
    // cw flag must match the one given to add, because the slot fields are laid out differently.
    return PciSimulatedShootDecoder(table.getRevision(), cw).decode(table.getData() + table.getAddress(0));
}

// Being a set, the result ignores slot order and merges a channel that appears twice.
std::set<int> activeChannels(const PciSimulatedShoot& shoot)
{
    std::set<int> channels;
    for (const auto& c : shoot.active)
        channels.insert(c.channel);
    return channels;
}

// Both ends are included.
std::set<int> channelRange(int first, int last)
{
    std::set<int> channels;
    for (int k = first; k <= last; ++k)
        channels.insert(k);
    return channels;
}

// The delay (continuous wave: the phase) of a driven channel; -1 when idle.
int delayOf(const PciSimulatedShoot& shoot, int channel)
{
    for (const auto& c : shoot.active)
        if (c.channel == channel)
            return c.delay;
    return -1;
}

TEST(ShootTableTest, KeysAndBlockSizes)
{
    // Each argument after the first fills one hex digit, the last one lowest: (1, 2, 3, 4, 5)
    // gives 0x12345.
    EXPECT_EQ(ShootTable::createIndex(0, 7, 0, 0, 0), 0x7000);
    EXPECT_EQ(ShootTable::createIndex(3, 1, 0, 0, 0), 0x31000);
    EXPECT_EQ(ShootTable::createIndex(1, 2, 3, 4, 5), 0x12345);
    // A block is its pulse words plus 32-slot groups times bit planes: 6 + 2 * 12 = 30, 2 + 2 * 17
    // = 36, 6 + 4 * 12 = 54 and 6 + 4 * 18 = 78. Revisions outside 1 to 4 give 0.
    const int sizes[] = {0, 30, 36, 54, 78, 0};
    for (int r = 0; r <= 5; ++r)
        EXPECT_EQ(Shoot::getSize(r), sizes[r]) << "revision " << r;
    EXPECT_EQ(Shoot::calculateHalfApertureSize(20, 300, 30000, 64), 25);
    EXPECT_EQ(Shoot::calculateHalfApertureSize(20, 300, 3000, 64), 4);
    // With a zero in either of the first two arguments the result is the last argument held within
    // 1 to 64: 100 becomes 64, 0 becomes 1 and 12 stays.
    EXPECT_EQ(Shoot::calculateHalfApertureSize(0, 300, 3000, 100), 64);
    EXPECT_EQ(Shoot::calculateHalfApertureSize(0, 300, 3000, 0), 1);
    EXPECT_EQ(Shoot::calculateHalfApertureSize(20, 0, 3000, 12), 12);
}

TEST(ShootTableTest, AddressesFollowTheBlockSizeAndKeysKeepTheirFirstPosition)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 4);
    EXPECT_EQ(table.getTableSize(), 0);
    EXPECT_FALSE(table.removeLastShoot());
    Shoot::shootInfo d = shootAt(64, 8);
    d.index = ShootTable::createIndex(5, ltColor, 0, 0, 0);
    ASSERT_NE(table.add(d, false), nullptr);
    EXPECT_EQ(table.getTableSize(), 78);
    // Adding the same key again still appends a block, but find keeps returning the first
    // position.
    ASSERT_NE(table.add(d, false), nullptr);
    EXPECT_EQ(table.getTableSize(), 156);
    EXPECT_EQ(table.getAddress(1), 78);
    EXPECT_EQ(table.find(5, ltColor, 0, 0, 0), 0);
    // No shoot with 9 was added, yet the result is 0, so a returned 0 does not prove that the
    // exact key is present.
    EXPECT_EQ(table.find(9, ltColor, 0, 0, 0), 0);
    EXPECT_EQ(table.findByType(ltColor), table.getShoot(0));
    EXPECT_EQ(table.findByType(ltPW), nullptr);
    ASSERT_NE(table.addBlankLine(), nullptr);
    // A blank line takes the next position and is found under ltBlank with the other key parts
    // zero.
    EXPECT_EQ(table.find(0, ltBlank, 0, 0, 0), 2);
    EXPECT_EQ(table.getShoot(2)->getType(), ltBlank);
    EXPECT_EQ(table.getShoot(3), nullptr);
    EXPECT_TRUE(table.removeLastShoot());
    // Only the blank block's 78 words go: 234 becomes 156.
    EXPECT_EQ(table.getTableSize(), 156);
    table.deleteAll();
    EXPECT_EQ(table.getShootCount(), 0);
    EXPECT_EQ(table.getTableSize(), 0);

    // An unknown revision has block size 0, so every address and the table size stay 0 however
    // many shoots are added.
    ShootTable unknown(&probe, 7);
    unknown.add(d, false);
    unknown.add(d, false);
    EXPECT_EQ(unknown.getAddress(1), 0);
    EXPECT_EQ(unknown.getTableSize(), 0);
}

TEST(ShootTableTest, EveryRevisionPlacesTheApertureAndItsDelays)
{
    const KvzProbe probe = linearProbe();
    TimeDelays expected(&probe);
    // Both centres below have the fraction 0.5, so a single set of 16 delays serves both apertures
    // and all four revisions.
    ASSERT_TRUE(expected.compute(0.5, 20000, 0, 8, 1540, 2));
    // The second aperture spans both banks of channels: the upper halves of
    // the pairs (revisions 1 and 2) and the odd slots (3 and 4).
    for (const auto& [centre, first] : {std::pair{20.5, 13}, std::pair{64.5, 57}}) {
        for (int revision = 1; revision <= 4; ++revision) {
            ShootTable table(&probe, revision);
            Shoot::shootInfo d = shootAt(centre, 8);
            const Shoot* shoot = table.add(d, false);
            ASSERT_NE(shoot, nullptr);
            EXPECT_EQ(shoot->getShootInfo().halfApt, 8);
            EXPECT_EQ(shoot->getTimeTillCenterAperture(), -expected.minDelay());
            // At 5 MHz a symbol lasts n = 40 MHz / 5 MHz = 8 ticks, and the two symbols of the
            // default shape make 16.
            EXPECT_EQ(shoot->getShootDuration(), 16);
            const PciSimulatedShoot decoded = decodeFirst(table);
            EXPECT_EQ(activeChannels(decoded), channelRange(first, first + 15)) << "revision " << revision;
            // Delays are listed in aperture order, so entry k belongs to channel first + k.
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ(delayOf(decoded, first + k), expected.delays()[static_cast<size_t>(k)])
                    << "revision " << revision << " channel " << first + k;
        }
    }
}

TEST(ShootTableTest, PulseRepeatAndClockCountFollowTheFrequency)
{
    const KvzProbe probe = linearProbe();
    // Here n is 40 MHz divided by the frequency. Revision 2 at 1 MHz would need 40 / 2 - 1 = 19,
    // but its count field has four bits and stops at 15. At 10 MHz the single bit per symbol needs
    // n - 1 = 3. Revision 1 has no count field, so the pulse bits themselves are stretched to n =
    // 4 per symbol.
    const struct {
        int revision, freq;
        int bitsPerSymbol, clocks;
    } cases[] = {
        {2, 10000000, 1, 3}, // n = 4: one bit per symbol
        {2, 1000000, 2, 15}, // n = 40: two bits, count capped
        {4, 2000000, 2, 9},  // n = 20: two bits, count n/2 - 1
        {1, 10000000, 4, 0}, // n bits per symbol
    };
    for (const auto& c : cases) {
        ShootTable table(&probe, c.revision);
        Shoot::shootInfo d = shootAt(64, 4, c.freq, "+-");
        table.add(d, false);
        const PciSimulatedShoot decoded = decodeFirst(table);
        // The shape "+-" changes polarity after each symbol, which is why the shortest run equals
        // the bits per symbol.
        EXPECT_EQ(decoded.shortestRun, c.bitsPerSymbol) << "revision " << c.revision << " at " << c.freq;
        EXPECT_EQ(decoded.clockCount, c.clocks) << "revision " << c.revision << " at " << c.freq;
    }
}

TEST(ShootTableTest, MaskAndUpperOnlyPairsInPairedRevisions)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 1);
    Shoot::shootInfo d = shootAt(64.0, 4);
    // A zero takes one element out of the aperture without shifting its neighbours.
    d.elementMask[63] = 0;
    table.add(d, false);
    // Channels 61..68: 63 masked; 64..68 share slots with 0..4 and use them alone.
    EXPECT_EQ(activeChannels(decodeFirst(table)), (std::set<int>{61, 62, 64, 65, 66, 67, 68}));
}

TEST(ShootTableTest, MultiplexerWrapFoldsElementsOntoChannels)
{
    KvzProbe probe = linearProbe(192);
    // Folding by 64 takes element 147 to 147 - 2 * 64 = 19 and element 154 to 26.
    probe.m_muxWrapTx = 64;
    ShootTable table(&probe, 3);
    Shoot::shootInfo d = shootAt(150.0, 4);
    table.add(d, false);
    // Elements 147..154 land on channels 19..26.
    EXPECT_EQ(activeChannels(decodeFirst(table)), channelRange(19, 26));
}

TEST(ShootTableTest, ContinuousWaveBlocks)
{
    const KvzProbe probe = linearProbe();
    {
        ShootTable table(&probe, 4);
        Shoot::shootInfo d = shootAt(64, 40, 4000000, "+++");
        table.add(d, true);
        const PciSimulatedShoot decoded = decodeFirst(table, true);
        EXPECT_EQ(decoded.shortestRun, 1);
        // The stored half aperture reads 32 although 40 was asked for, while the active channels
        // still span all 80, from 25 to 104.
        EXPECT_EQ(table.getShoot(0)->getShootInfo().halfApt, 32);
        EXPECT_EQ(decoded.continuousSlots, 128) << "idle slots carry the mark too";
        EXPECT_EQ(activeChannels(decoded), channelRange(25, 104));
        // At 4 MHz n is 10 and the count is n - 1 = 9; the phase limit of 20 checked below is 2n.
        EXPECT_EQ(decoded.clockCount, 9);
        for (const auto& c : decoded.active)
            EXPECT_LT(c.delay, 20) << "a phase within the period of " << c.channel;
    }
    {
        ShootTable table(&probe, 3);
        Shoot::shootInfo d = shootAt(64, 8);
        table.add(d, true);
        // Revision 3 continuous wave is compared word by word: pulse words 3 to 5 are all ones,
        // and the slot planes from word 6 on stay zero, so no slot carries an active bit or a
        // delay.
        const uint32_t* words = table.getData();
        for (int w = 0; w < 54; ++w)
            EXPECT_EQ(words[w], w >= 3 && w <= 5 ? 0xFFFFFFFFu : 0u) << w;
    }
    {
        ShootTable table(&probe, 2);
        Shoot::shootInfo d = shootAt(100, 4, 10000000);
        table.add(d, true);
        const PciSimulatedShoot decoded = decodeFirst(table, true);
        // Revision 2 has 2 * 32 = 64 slots, and each carries the continuous-wave mark, driven or
        // not.
        EXPECT_EQ(decoded.continuousSlots, 64);
        // Channels 97..104 use their pairs' slots alone.
        EXPECT_EQ(activeChannels(decoded), channelRange(97, 104));
        // At 10 MHz n is 4, so the count is 3.
        EXPECT_EQ(decoded.clockCount, 3);
    }
}

TEST(ShootTableTest, WideDelaysAreClampedAndZeroFrequencyHasNoPulse)
{
    const KvzProbe probe = linearProbe();
    for (int revision : {1, 2, 3, 4}) {
        ShootTable table(&probe, revision);
        Shoot::shootInfo d = shootAt(64, 2, 0);
        // One delay for each of the four elements 63 to 66, used instead of computed ones. 5000
        // overflows the field in every revision; 2047 fits the 11 bits of revisions 3 and 4 but
        // becomes 1023 in the 10 bits of 1 and 2.
        d.customDelays = {5000, 7, 0, 2047};
        // Clamping does not make add fail; it only shows in delayClamped and the log.
        ASSERT_NE(table.add(d, false), nullptr);
        EXPECT_TRUE(table.getShoot(0)->delayClamped());
        const PciSimulatedShoot decoded = decodeFirst(table);
        const int field = revision <= 2 ? 0x3FF : 0x7FF;
        EXPECT_EQ(delayOf(decoded, 63), field) << "revision " << revision;
        EXPECT_EQ(delayOf(decoded, 66), std::min(2047, field));
        EXPECT_EQ(activeChannels(decoded), (std::set<int>{63, 64, 65, 66}));
        EXPECT_EQ(decoded.clockCount, 0);
        EXPECT_EQ(decoded.shortestRun, 0) << "no pulse";
        // Frequency zero leaves nothing to transmit, so the duration is 0 even though the channels
        // stay active with their delays.
        EXPECT_EQ(table.getShoot(0)->getShootDuration(), 0);
    }
}

TEST(ShootTableTest, ClampedDelaysAreReportedOncePerBuild)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 3);
    Shoot::shootInfo d = shootAt(64, 2);
    // 4000 exceeds revision 3's largest delay, 2047, so each of the three adds clamps.
    d.customDelays = {4000, 0, 0, 0};
    LogCapture log;
    table.add(d, false);
    table.add(d, false);
    table.deleteAll();
    table.add(d, false);
    // The first two adds share one report; deleteAll starts a new build, whose add logs the
    // second.
    EXPECT_EQ(countLines(log.stop(), L"was clamped"), 2);
}

TEST(ShootTableTest, BufferGrowsOnlyNearItsEnd)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 4);
    Shoot::shootInfo d = shootAt(64, 4);
    for (int n = 0; n < 900; ++n) {
        // The growth test looks at where the last existing block starts, before the new one is
        // added; an empty table counts as 0.
        const int last = table.getShootCount() == 0 ? 0 : table.getAddress(table.getShootCount() - 1);
        const uint32_t before = table.getCapacityBytes();
        ASSERT_NE(table.add(d, false), nullptr);
        // The buffer grows when fewer than 0x1000 bytes remain beyond that start, and then to
        // 0x21000 bytes past it. The margin has to hold the last block and the new one: at
        // revision 4 that is 2 * 78 * 4 = 624 bytes, well within 4096.
        const uint32_t expected = static_cast<uint32_t>(last) * 4 + 0x1000 > before
                                      ? static_cast<uint32_t>(last) * 4 + 0x21000
                                      : before;
        ASSERT_EQ(table.getCapacityBytes(), expected) << "shoot " << n;
    }
    EXPECT_GT(table.getCapacityBytes(), ShootTable::kInitialBytes);
    EXPECT_EQ(table.getTableSize(), 900 * 78);
}

TEST(ShootTableTest, DumpHoldsTheUsedWordsLittleEndian)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 2);
    Shoot::shootInfo d = shootAt(30, 6);
    table.add(d, false);
    table.addBlankLine();
    ScratchFolder scratch;
    table.dump(scratch.path().wstring());
    std::vector<std::filesystem::path> files;
    // The folder is listed because only the end of the file name is checked; a fresh scratch
    // folder makes a single entry meaningful.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].filename().string().find("_shoottable.tbl"), std::string::npos);
    // Binary mode keeps the runtime from translating bytes that happen to look like line ends.
    std::ifstream in(files[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two revision 2 blocks of 36 words give 72 words, not the whole capacity. The assertion also
    // protects the indexing below.
    ASSERT_EQ(bytes.size(), 72u * 4);
    for (size_t w = 0; w < 72; ++w) {
        uint32_t word = 0;
        // Assembling from byte 3 down to byte 0 makes the check independent of the host's byte
        // order, and the unsigned char cast prevents sign extension of bytes above 0x7F.
        for (int b = 3; b >= 0; --b)
            word = word << 8 | static_cast<unsigned char>(bytes[4 * w + static_cast<size_t>(b)]);
        ASSERT_EQ(word, table.getData()[w]) << w;
    }
}

} // namespace
