/*
 * Checks the table that gathers focus records, finds them by key and lays them out for loading.
 * Adding a focus gives it a position and an address, and buildDataTableToLoad then copies the
 * records into one table per 16 driver channels. A simulated driver has to exist when the tables
 * are built, since the channel count comes from it. The last test reads a dumped file back word by
 * word.
 */
#include "DumpFolder.h"
#include "FocusRecord.h"
#include "SimulatedDriver.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/FocusTable.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(FocusTableTest, KeysPackFiveNibbles)
{
    // 1 << 16 is 65536 and 2 << 12 is 8192, together 73728.
    EXPECT_EQ(FocusTable::createIndex(1, 2, 0, 0, 0), 73728u);
    EXPECT_EQ(FocusTable::createIndex(0, 0, 0, 1, 0), 16u);
    EXPECT_EQ(FocusTable::createIndex(3, 1, 2, 4, 5), (3u << 16) | (1u << 12) | (2u << 8) | (4u << 4) | 5u);
}

TEST(FocusTableTest, MultiplexerOnlyFociTakeNoSpace)
{
    const KvzProbe probe = linearProbe();
    FocusTable table(&probe);
    EXPECT_EQ(table.getSize(), 0);
    const focusType types[] = {ftDynamic, ftCW, ftMuxOnly, ftNoFocus, ftMuxSelect, ftDynamic};
    for (unsigned i = 0; i < std::size(types); ++i) {
        Focus::focusInfo info = infoFor(FocusTable::createIndex(i, 0, 0, 0, 0), 64.0);
        EXPECT_TRUE(table.add(&info, types[i], types[i] == ftMuxSelect ? 1 : -1));
    }
    // An address is the sum of the record sizes before it. Dynamic and no-focus entries take 88
    // words, the other three kinds none, so entries 1 to 3 share address 88 and the total is 3 *
    // 88 = 264.
    const int addresses[] = {0, 88, 88, 88, 176, 176};
    for (unsigned i = 0; i < std::size(types); ++i)
        EXPECT_EQ(table.getAddress(i), addresses[i]) << i;
    EXPECT_EQ(table.getSize(), 264);
    EXPECT_EQ(table.getFocus(4)->getMuxSelection()[0], 1);
    EXPECT_EQ(table.find(5, 0, 0, 0, 0), 5);
}

TEST(FocusTableTest, TablesFollowTheDriverChannelCount)
{
    const KvzProbe probe = linearProbe();
    {
        FocusTable table(&probe);
        Focus::focusInfo info = infoFor(0, 64.0);
        table.add(&info, ftDynamic, -1);
        table.buildDataTableToLoad(0);
        // No driver exists in this scope, so there are no channels to build for, and the data
        // pointer stays null although a focus was added.
        EXPECT_EQ(table.getTableCount(), 0u);
        EXPECT_EQ(table.getBuiltTableCount(), 0u);
        EXPECT_EQ(table.getFocusData()[0], nullptr);
    }
    for (const auto& [channels, tables] : {std::pair{64, 4u}, std::pair{128, 8u}}) {
        SimulatedDriver driver(3, 4, channels);
        FocusTable table(&probe);
        Focus::focusInfo first = infoFor(1, 64.0);
        Focus::focusInfo second = infoFor(2, 70.5);
        table.add(&first, ftDynamic, -1);
        table.add(&second, ftNoFocus, -1);
        table.buildDataTableToLoad(0);
        ASSERT_EQ(table.getTableCount(), tables);
        // Two records of 88 words, one after the other in each table.
        ASSERT_EQ(table.getBuiltTableSize(), 176);
        for (unsigned g = 0; g < tables; ++g) {
            const uint32_t* words = table.getFocusData()[g];
            for (unsigned i = 0; i < 2; ++i) {
                const uint32_t* row = table.getFocus(i)->getFineDelayData(static_cast<int>(g));
                for (int w = 0; w < 88; ++w) {
                    ASSERT_EQ(words[88 * i + w], row[w]) << "table " << g << " focus " << i;
                    // The foci use 64 channels, which fill tables 0 to 3. With 128 driver
                    // channels, tables 4 to 7 are still built but hold zeros.
                    if (g >= 4) {
                        ASSERT_EQ(words[88 * i + w], 0u);
                    }
                }
            }
        }
        table.deleteAll();
        EXPECT_EQ(table.getFocusCount(), 0);
        EXPECT_EQ(table.getFocusData()[0], nullptr);
        // Building an empty table keeps the table count of the driver and just brings the size
        // down to 0.
        table.buildDataTableToLoad(0);
        EXPECT_EQ(table.getBuiltTableCount(), tables);
        EXPECT_EQ(table.getBuiltTableSize(), 0);
    }
}

TEST(FocusTableTest, KeysLeadToTheNewestEntry)
{
    const KvzProbe probe = linearProbe();
    FocusTable table(&probe);
    const unsigned key = FocusTable::createIndex(7, 1, 0, 0, 0);
    Focus::focusInfo a = infoFor(key, 60.0);
    Focus::focusInfo b = infoFor(key, 62.0);
    table.add(&a, ftDynamic, -1);
    table.add(&b, ftDynamic, -1);
    EXPECT_EQ(table.getFocusCount(), 2);
    EXPECT_EQ(table.getSize(), 176);
    EXPECT_EQ(table.find(7, 1, 0, 0, 0), 1);
    // An unknown key yields 0, which is also the position of the first entry, so the result alone
    // can't tell a miss from a hit.
    EXPECT_EQ(table.find(9, 1, 0, 0, 0), 0);

    // The moving line of an M or Doppler sequence: the removed entry's key
    // still leads to its position, where the replacement now stands.
    Focus::focusInfo moving = infoFor(FocusTable::createIndex(8, 2, 0, 0, 0), 64.0);
    table.add(&moving, ftDynamic, -1);
    EXPECT_TRUE(table.removeLastFocus());
    Focus::focusInfo replacement = infoFor(FocusTable::createIndex(9, 2, 0, 0, 0), 66.0);
    table.add(&replacement, ftDynamic, -1);
    EXPECT_EQ(table.find(8, 2, 0, 0, 0), 2);
    EXPECT_EQ(table.getFocus(2)->getFocusInfo().centreElement, 66.0);
    // The replacement takes over the freed address, 2 * 88 = 176.
    EXPECT_EQ(table.getAddress(2), 176);

    FocusTable empty(&probe);
    EXPECT_FALSE(empty.removeLastFocus());
}

TEST(FocusTableTest, DumpWritesCountSizeAndTablesLittleEndian)
{
    SimulatedDriver driver(3, 4, 64);
    const KvzProbe probe = linearProbe();
    FocusTable table(&probe);
    Focus::focusInfo info = infoFor(0, 64.0);
    table.add(&info, ftNoFocus, -1);
    table.buildDataTableToLoad(0);

    ScratchFolder folder;
    table.dump(folder.path().wstring());
    const std::string file = readAll(onlyDumpFile(folder.path(), "_focustable.tbl"));
    // Unsigned bytes keep values above 127 from being sign-extended when words are put together.
    const std::vector<unsigned char> bytes(file.begin(), file.end());
    // A count word, a size word and four tables of 88 words: 354 words, 1416 bytes.
    ASSERT_EQ(bytes.size(), 4u * (2 + 4 * 88));
    auto word = [&](size_t i) {
        return uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 | uint32_t{bytes[4 * i + 2]} << 16 |
               uint32_t{bytes[4 * i + 3]} << 24;
    };
    // The header holds the number of tables, then the words in each.
    EXPECT_EQ(word(0), 4u);
    EXPECT_EQ(word(1), 88u);
    // Depth 12 is 3 << 2, so its second 2-bit digit is 3. With all sixteen channels alike, the
    // whole word in column 1 is ones.
    for (unsigned g = 0; g < 4; ++g)
        EXPECT_EQ(word(2 + 88 * g + 1), 0xFFFFFFFFu) << "start depth digit of table " << g;
    // Column 86 is the third digit of the weight, which starts at column 84; a 3 there stands for
    // 3 << 4 = 48.
    EXPECT_EQ(word(2 + 88 * 3 + 86), 0xFFFFFFFFu);

    // Nothing is expected of a folder that can't be written except that the call returns.
    table.dump(L"/nonexistent/folder");
}

} // namespace
