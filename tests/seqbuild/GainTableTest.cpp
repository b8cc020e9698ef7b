/*
 * Checks how gain curves become analog and digital sample codes, first entry by entry and then as
 * the packed words to load. A table is not handed a driver; it uses the simulated one that exists
 * at the time, so tests that depend on a generation construct the driver before the table. Entries
 * are added first, buildDataTableToLoad then packs them, and after that base addresses, sizes and
 * words can be read.
 */
#include "SimulatedDriver.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/GainTable.h"
#include "sysutil/UCurve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Three equal levels make the curve constant, so a test may look at one sample and know its
// percentage.
UCurve flat(int level) { return UCurve(level, level, level, 50); }

// The factory makes no first-generation driver, so generation 1 is not
// reachable here.
TEST(GainTableTest, CeilingsFollowTheDriverGeneration)
{
    const struct {
        int generation, analog, digital;
    } cases[] = {{2, 3000, 4095}, {3, 1638, 1024}, {4, 1228, 1024}, {0, 1638, 1024}};
    for (const auto& c : cases) {
        std::unique_ptr<SimulatedDriver> driver;
        // Generation 0 stands for no driver at all; the table then has the same ceilings as with
        // generation 3, 1638 and 1024.
        if (c.generation != 0)
            driver = std::make_unique<SimulatedDriver>(c.generation, 4, 64);
        GainTable table;
        EXPECT_EQ(table.getAnalogCeiling(), c.analog) << "generation " << c.generation;
        EXPECT_EQ(table.getDigitalCeiling(), c.digital) << "generation " << c.generation;
    }
}

TEST(GainTableTest, PercentBecomesCodesLimitedToTheCeiling)
{
    SimulatedDriver driver(4, 4, 64);
    // With generation 4, 50 percent of 1228 is 614 and of 1024 is 512. A level of 120 percent
    // stops at the two ceilings instead of scaling past them.
    const struct {
        int level, analog, digital;
    } cases[] = {{50, 614, 512}, {100, 1228, 1024}, {120, 1228, 1024}, {0, 0, 0}};
    for (const auto& c : cases) {
        GainTable table;
        table.addAnalogAndDigitalTGCsForB(flat(c.level), 10, 10, 0, false, 0);
        ASSERT_EQ(table.getAnalogTGC(0)->GetCount(), 10);
        EXPECT_EQ(table.getAnalogTGC(0)->GetPoints()[3], c.analog) << c.level;
        EXPECT_EQ(table.getDigitalTGC(0)->GetPoints()[3], c.digital) << c.level;
    }
}

TEST(GainTableTest, BModeEntryPadsShortCurvesAndHoldsTheTail)
{
    GainTable table;
    const UCurve rising(10, 50, 90, 50);
    table.addAnalogAndDigitalTGCsForB(rising, 400, 400, 0, true, 0);
    table.addAnalogAndDigitalTGCsForB(rising, 20, 20, 0, true, 0);
    // Working curve of 5 points padded to 8 by its last point, zeros past it.
    table.addAnalogAndDigitalTGCsForB(flat(50), 5, 12, 8, false, 0);

    const auto& longLine = table.getAnalogTGC(0)->GetPoints();
    // In the 400-sample entry, samples 351 to 399 go back to the value of the first sample, while
    // sample 350 still follows the rising curve.
    for (int i = 351; i < 400; ++i)
        ASSERT_EQ(longLine[static_cast<size_t>(i)], longLine[0]) << i;
    EXPECT_NE(longLine[350], longLine[0]);
    EXPECT_NE(table.getDigitalTGC(0)->GetPoints()[399], table.getDigitalTGC(0)->GetPoints()[0]);

    // The same settings with only 20 samples leave the end alone: the last sample keeps its risen
    // value.
    const auto& shortLine = table.getAnalogTGC(1)->GetPoints();
    EXPECT_NE(shortLine[19], shortLine[0]);

    const auto& padded = table.getAnalogTGC(2)->GetPoints();
    // Without a driver the analog ceiling is 1638, so padding at 50 percent is 819.
    EXPECT_EQ(padded[7], 819);
    EXPECT_EQ(padded[8], 0);
}

TEST(GainTableTest, CurveEntryClosesOnItsFirstPointAndNeverGoesNegative)
{
    GainTable table;
    // Asking for 10 samples yields 11, because the entry is closed with a repeat of its first
    // point.
    table.addCurve(UCurve(20, 60, 80, 50), 10, 0, 0);
    const auto& analog = table.getAnalogTGC(0)->GetPoints();
    ASSERT_EQ(analog.size(), 11u);
    EXPECT_EQ(analog.back(), analog.front());

    table.addCurve(flat(40), 10, 4, 0);
    ASSERT_EQ(table.getAnalogTGC(1)->GetCount(), 11);

    // The offset is added to the level before limiting: 40 - 70 = -30 gives 0, and later 40 + 80 =
    // 120 gives the ceiling of 1638.
    table.setPWGainOffset(-70);
    table.addCurve(flat(40), 6, 0, 0);
    for (int32_t v : table.getAnalogTGC(2)->GetPoints())
        EXPECT_EQ(v, 0);
    for (int32_t v : table.getDigitalTGC(2)->GetPoints())
        EXPECT_EQ(v, 0);
    table.setPWGainOffset(80);
    table.addCurve(flat(40), 6, 0, 0);
    EXPECT_EQ(table.getAnalogTGC(3)->GetPoints()[0], 1638);
}

TEST(GainTableTest, BuiltTablePacksEntriesBackToBackAndZeroFillsTheRest)
{
    SimulatedDriver driver(3, 4, 64);
    GainTable table;
    table.addLinear(0, 100, 4095, 4095, 11);
    table.addLinear(5, 5, 7, 7, 20);
    table.addCopy(1);
    // Index 5 names no entry, so this copy adds nothing and the count stays at 3.
    table.addCopy(5);
    table.buildDataTableToLoad();
    EXPECT_EQ(table.getNumCurves(), 3);
    // The entries hold 11, 20 and 20 samples, so they start at words 0, 11 and 31 and end before
    // 51. getTGCSize gives one less than the sample count, while getSize counts four bytes per
    // word.
    EXPECT_EQ(table.getTGCBaseAddr(1), 11);
    EXPECT_EQ(table.getTGCBaseAddr(2), 31);
    EXPECT_EQ(table.getTGCSize(0), 10);
    EXPECT_EQ(table.getTGCSize(1), 19);
    EXPECT_EQ(table.getSize(), 4 * 51);
    EXPECT_EQ(table.getTGCBaseAddr(-1), 0);
    EXPECT_EQ(table.getTGCSize(3), 0);
    EXPECT_EQ(table.getAnalogTGC(3), nullptr);
    EXPECT_EQ(table.getDigitalTGC(-1), nullptr);
    const uint32_t* data = table.getTGCData();
    ASSERT_NE(data, nullptr);
    // A word carries the digital code in its upper 16 bits and the analog code in the lower 16.
    EXPECT_EQ(data[0], 4095u << 16 | 0u);
    EXPECT_EQ(data[10], 4095u << 16 | 100u);
    EXPECT_EQ(data[11], 7u << 16 | 5u);
    for (int w = 51; w < table.getSize(); ++w)
        ASSERT_EQ(data[w], 0u) << w;
}

TEST(GainTableTest, DigitalMaskIsTwelveBitsOnlyInGenerationTwo)
{
    for (int generation : {2, 3}) {
        SimulatedDriver driver(generation, 4, 64);
        GainTable table;
        // The digital value has 14 bits set, so a 12-bit mask is visible in the result: 0x3FFF
        // comes out as 0xFFF.
        table.addLinear(0, 0, 0x3FFF, 0x3FFF, 2);
        table.buildDataTableToLoad();
        const uint32_t expected = generation == 2 ? 0xFFFu : 0x3FFFu;
        EXPECT_EQ(table.getTGCData()[0] >> 16, expected) << generation;
    }
}

TEST(GainTableTest, DumpListsEveryEntryInDecimalAndHex)
{
    GainTable table;
    // Nothing has been added or built yet, so dump has no work and the folder need not exist.
    table.dump(L"/nonexistent-is-never-touched");
    table.addLinear(1, 2, 300, 301, 2);
    table.buildDataTableToLoad();
    ScratchFolder scratch;
    table.dump(scratch.path().wstring());
    std::filesystem::path file;
    // The start of the file name is not fixed here, so the folder's entry is taken as found and
    // only searched for the known part.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        file = entry.path();
    EXPECT_NE(file.filename().string().find("_gaintable.csv"), std::string::npos);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "TGC_ID ,numTGCSamples\n 0, 2  \n"
                          "AnalogGain, AnalogGain (Hex), DigitalGain DigitalGain(Hex)\n"
                          "1, 0x1, 300, 0x12c\n"
                          "2, 0x2, 301, 0x12d\n\n");
    table.deleteAll();
    EXPECT_EQ(table.getTGCData(), nullptr);
    EXPECT_EQ(table.getSize(), 0);
}

} // namespace
