/*
 * Checks how the mux table is built from a binary file in the settings folder: which blocks are
 * picked for a line density, how the focus count follows from the inputs, and what a missing or
 * short file leaves in the tables. The fixture points the settings path at a scratch folder, and
 * writeFile puts numbered blocks there, so a value tells which block and position it came from.
 * The file must be written before buildDataTableToLoad.
 */
#include "platform/ScratchFolder.h"
#include "seqbuild/DizeMuxTable.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BreastMuxTableTest : public ::testing::Test {
protected:
    void SetUp() override { kvzPath::setPath(kvzPath::Settings, settings.path().wstring()); }
    void TearDown() override { kvzPath::setPath(kvzPath::Settings, L""); }

    // Value j of block k is k * 1000 + j, for blocks below the count.
    void writeFile(int blocks, int extraBytes = 0)
    {
        // A block is 32 values of 4 bytes, hence 128 bytes. Extra bytes follow the last whole
        // block and need not fill a value.
        std::string bytes(static_cast<size_t>(blocks) * 128 + extraBytes, '\0');
        for (int k = 0; k < blocks; ++k)
            for (int j = 0; j < 32; ++j)
                LittleEndian::write32(reinterpret_cast<unsigned char*>(&bytes[128 * k + 4 * j]),
                                      static_cast<uint32_t>(k * 1000 + j));
        for (int i = 0; i < extraBytes; ++i)
            bytes[static_cast<size_t>(blocks) * 128 + i] = '\x7F';
        settings.write("abusmuxtable.bin", bytes);
    }

    ScratchFolder settings;
    KvzProbe probe;
};

TEST_F(BreastMuxTableTest, DensitySelectsEveryOrEveryOtherBlock)
{
    writeFile(384);
    DizeMuxTable table(&probe);
    EXPECT_EQ(table.getTableCount(), 384u);
    // Before a build the table already reports 384 entries, but their pointers are still null.
    EXPECT_EQ(table.getDizeMuxData()[0], nullptr);

    // Density 383 takes every second block and 384 takes each one. With stride 2, table 5 comes
    // from block 10 and starts at 10000.
    for (const auto& [density, count, stride] : {std::tuple{383, 192u, 2}, std::tuple{384, 384u, 1}}) {
        table.deleteAll();
        table.buildDataTableToLoad(density, 1, 1);
        ASSERT_EQ(table.getTableCount(), count);
        EXPECT_EQ(table.getbwLineDensity(), density);
        const int32_t* const* data = table.getDizeMuxData();
        for (unsigned i = 0; i < count; ++i) {
            ASSERT_NE(data[i], nullptr);
            for (int j = 0; j < 32; ++j)
                ASSERT_EQ(data[i][j], static_cast<int>(i) * stride * 1000 + j) << density << " table " << i;
            // The file fills just the first 32 of a table's 384 values; the rest must be zero.
            for (int j = 32; j < 384; ++j)
                ASSERT_EQ(data[i][j], 0);
            EXPECT_EQ(table.getDizeMuxAddress(i), 0);
        }
        // Entries beyond the count stay null, so at density 383 indices 192 to 383 must not be
        // dereferenced.
        for (unsigned i = count; i < 384; ++i)
            ASSERT_EQ(data[i], nullptr);
    }
    EXPECT_EQ(table.getTableSize(), 384);
    EXPECT_EQ(table.getTableRows() * table.getTableColumns(), 384);
}

TEST_F(BreastMuxTableTest, FocusCountFollowsDensityZonesAndRepetitions)
{
    DizeMuxTable table(&probe);
    const struct {
        int density;
        int zones;
        int repetitions;
        int focusCount;
    } cases[] = {{768, 2, 1, 4}, {384, 4, 3, 6}, {384, 5, 2, 4}, {256, 0, 1, 1}, {767, 2, 1, 2}, {768, 3, 1, 6}};
    for (const auto& c : cases) {
        table.buildDataTableToLoad(c.density, c.zones, c.repetitions);
        EXPECT_EQ(table.getFocusCount(), c.focusCount) << c.density << "/" << c.zones << "/" << c.repetitions;
    }
}

TEST_F(BreastMuxTableTest, MissingOrShortFileGivesZeros)
{
    DizeMuxTable table(&probe);
    table.buildDataTableToLoad(384, 1, 1);
    for (unsigned i = 0; i < 384; ++i)
        for (int j = 0; j < 32; ++j)
            ASSERT_EQ(table.getDizeMuxData()[i][j], 0);

    // The file is 3 * 128 + 6 = 390 bytes. The first four stray bytes form a whole value in block
    // 3; the last two do not, so that value stays zero, as does everything after it.
    writeFile(3, 6); // three blocks and one and a half stray values
    // Building again on the same object must replace the zeros of the first build.
    table.buildDataTableToLoad(384, 1, 1);
    EXPECT_EQ(table.getDizeMuxData()[2][31], 2031);
    EXPECT_EQ(table.getDizeMuxData()[3][0], 0x7F7F7F7F);
    EXPECT_EQ(table.getDizeMuxData()[3][1], 0);
    EXPECT_EQ(table.getDizeMuxData()[100][5], 0);
}

TEST_F(BreastMuxTableTest, DumpWritesNothing)
{
    DizeMuxTable table(&probe);
    table.buildDataTableToLoad(384, 1, 1);
    ScratchFolder dumpFolder;
    table.dump(dumpFolder.path().wstring());
    EXPECT_TRUE(std::filesystem::is_empty(dumpFolder.path()));
}

} // namespace
