/*
 * Exercises the life of a CPanoTable: build or load, look up, save, destroy. Eleven int parameters
 * fix the grid of motions and the ROI size, and each grid point owns one table of uint16_t pixel
 * indices. The saved file is those parameters (44 bytes) followed by the tables, so file sizes and
 * byte offsets can be worked out by hand. An object holds one table set at a time, and refusals
 * are checked by both the return value and the logged text. LimitedAllocator stands in for scarce
 * memory and also shows whether a load got as far as allocating.
 */
#include "Panoramic/PanoTable.h"
#include "platform/ScratchFolder.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// 5 dx × 3 dy × 5 θ = 75 tables of 8 × 6 pixels.
constexpr int kSmall[CPanoTable::ParamCount] = {1, 1, 1, 8, 6, 2, 1, 1, 1, 20, 10};
constexpr int kSmallCount = 75;
// One entry per ROI pixel, 8 × 6. With 2 bytes per entry a table takes 96 bytes, and all 75 take
// 7200.
constexpr int kSmallEntries = 48;

// Counts what it is asked for and refuses chunks above a limit.
class LimitedAllocator : public CPanoChunkAllocator {
public:
    explicit LimitedAllocator(std::size_t limit) : m_limit(limit) {}
    void* Allocate(std::size_t bytes) override
    {
        // Counted before the limit is tested, so refused requests count too.
        ++requests;
        return bytes > m_limit ? nullptr : CPanoChunkAllocator::Allocate(bytes);
    }
    int requests = 0;

private:
    std::size_t m_limit;
};

std::vector<uint16_t> tableOf(CPanoTable& table, int dx, int dy, int dt, int entries)
{
    // Stays null if the lookup fails; the caller then gets an empty vector instead of a read
    // through a null pointer.
    const uint16_t* address = nullptr;
    EXPECT_TRUE(table.GetTableAddress(dx, dy, dt, &address));
    return address ? std::vector<uint16_t>(address, address + entries) : std::vector<uint16_t>{};
}

void writeBytes(const std::wstring& path, const std::vector<char>& bytes)
{
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(std::filesystem::path(path), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<char> readBytes(const std::wstring& path)
{
    std::ifstream in{std::filesystem::path(path), std::ios::binary};
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(MotionTable, TablesFollowTheIndexOrderAndMapPixelsByTheirMotion)
{
    CPanoTable table;
    int starts = 0, steps = 0, announced = -1;
    // The first callback runs once with the number of tables as its second argument, the other
    // once per finished table. Together they are enough to drive a progress bar.
    ASSERT_TRUE(table.CreateTable(
        kSmall, [&](int, int count) { ++starts, announced = count; }, [&] { ++steps; }));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(announced, kSmallCount);
    EXPECT_EQ(steps, kSmallCount);

    const uint16_t* first = nullptr;
    ASSERT_TRUE(table.GetTableAddress(-2, -1, -20, &first));
    // dy slowest, dx next, θ fastest.
    struct Case {
        // index = ((dy + 1) * 5 + (dx + 2)) * 5 + (dt + 20) / 10. For (0, 0, 0) that is (5 + 2) *
        // 5 + 2 = 37, the middle of the 75 tables.
        int dx, dy, dt, index;
    } cases[] = {{-2, -1, -20, 0}, {-2, -1, -10, 1}, {-1, -1, -20, 5}, {-2, 0, -20, 25}, {2, 1, 20, 74}, {0, 0, 0, 37}};
    for (const Case& c : cases) {
        const uint16_t* address = nullptr;
        ASSERT_TRUE(table.GetTableAddress(c.dx, c.dy, c.dt, &address));
        // Subtracting the addresses relies on the tables lying back to back in one block, which
        // holds while the allocation has not been split into chunks.
        EXPECT_EQ(address - first, c.index * kSmallEntries) << c.dx << "," << c.dy << "," << c.dt;
    }
    // Between grid points: the point below.
    const uint16_t *between = nullptr, *below = nullptr;
    ASSERT_TRUE(table.GetTableAddress(0, 0, 15, &between));
    ASSERT_TRUE(table.GetTableAddress(0, 0, 10, &below));
    EXPECT_EQ(between, below);

    // No motion: every pixel onto itself, except row 0 and column 0.
    const std::vector<uint16_t> still = tableOf(table, 0, 0, 0, kSmallEntries);
    // A pure shift (dx 2, dy 1): pixel (i, j) lands on (i + 1, j + 2) while that lies inside.
    const std::vector<uint16_t> shifted = tableOf(table, 2, 1, 0, kSmallEntries);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 8; ++j) {
            const uint16_t same = (i == 0 || j == 0) ? CPanoTable::kOutside : uint16_t(i * 8 + j);
            EXPECT_EQ(still[i * 8 + j], same) << i << "," << j;
            // What counts is where a pixel lands, not where it starts: pixel (0, 0) is outside in
            // the still table but here lands on (1, 2) and gets 1 * 8 + 2 = 10. With this shift no
            // pixel can land on row 0 or column 0, so the far edges are the one test needed.
            const bool inside = i + 1 < 6 && j + 2 < 8;
            EXPECT_EQ(shifted[i * 8 + j], inside ? uint16_t((i + 1) * 8 + j + 2) : CPanoTable::kOutside);
        }

    int params[CPanoTable::ParamCount] = {};
    ASSERT_TRUE(table.GetParams(params));
    EXPECT_TRUE(std::equal(params, params + CPanoTable::ParamCount, kSmall));
}

TEST(MotionTable, RefusalsLogTheirText)
{
    CPanoTable table;
    // Any non-null value will do; it is never read through. It lets the check below prove that a
    // failed lookup sets the pointer to null rather than leaving it alone.
    const uint16_t* address = reinterpret_cast<const uint16_t*>(&table);
    int params[CPanoTable::ParamCount];
    const auto empty = LogLineCapture::during([&] {
        EXPECT_FALSE(table.GetTableAddress(0, 0, 0, &address));
        EXPECT_FALSE(table.GetParams(params));
        EXPECT_FALSE(table.DestroyTheTable());
        EXPECT_FALSE(table.SaveToDisk(L"/tmp/never-written.dat"));
    });
    EXPECT_EQ(address, nullptr);
    for (const wchar_t* text :
         {L"GetTableAddress(): No table exists.", L"GetParams(): Attempt to get table parameters when no table exists.",
          L"DestroyTheTable(): Attempt to destroy the table when no table exists.",
          L"SaveToDisk(): No table exists to save."})
        EXPECT_EQ(linesWith(empty, text).size(), 1u) << text;

    ASSERT_TRUE(table.CreateTable(kSmall));
    const auto present = LogLineCapture::during([&] {
        // Each request steps past one limit (dx 2, dy 1, θ 20) on one side. θ 21 would round down
        // to the valid 20, yet it is refused, so the requested value itself must be in range.
        for (auto [dx, dy, dt] : {std::tuple{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 21}, {0, 0, -21}})
            EXPECT_FALSE(table.GetTableAddress(dx, dy, dt, &address));
        EXPECT_FALSE(table.CreateTable(kSmall));
        int out[CPanoTable::ParamCount];
        // The path does not exist either, but the text expected below is the one about the
        // existing table, so that check has to come before the file is opened.
        EXPECT_FALSE(table.LoadTable(L"/tmp/never-read.dat", out, true));
    });
    EXPECT_EQ(linesWith(present, L"Requested table index (delta x/y/theta) out of bounds.").size(), 6u);
    EXPECT_EQ(linesWith(present, L"CreateTable(): Attempt to create a table when a table already exists.").size(), 1u);
    EXPECT_EQ(linesWith(present, L"LoadTable(): Attempt to load a table when a table already exists.").size(), 1u);
    // Needed before the ROI case: with a table still present, CreateTable would refuse for that
    // reason and log the other text.
    EXPECT_TRUE(table.DestroyTheTable());
    EXPECT_FALSE(table.Exists());

    int tooMany[CPanoTable::ParamCount];
    std::copy(kSmall, kSmall + CPanoTable::ParamCount, tooMany);
    // 256 × 256 = 65536 pixels would use up every uint16_t value and leave none for kOutside.
    tooMany[CPanoTable::RoiWidth] = 256;
    tooMany[CPanoTable::RoiHeight] = 256;
    const auto roi = LogLineCapture::during([&] { EXPECT_FALSE(table.CreateTable(tooMany)); });
    EXPECT_EQ(linesWith(roi, L"CreateTable(): ROI has too many pixels.").size(), 1u);
}

TEST(MotionTable, SavedFileLoadsBackWhole)
{
    ScratchFolder folder;
    const std::wstring path = folder.file("MotionTable.dat");
    CPanoTable built;
    ASSERT_TRUE(built.CreateTable(kSmall));
    ASSERT_TRUE(built.SaveToDisk(path));
    // 44 + 75 * 48 * 2 = 7244 bytes, with no padding or trailer.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + kSmallCount * kSmallEntries * 2u);

    CPanoTable loaded;
    int out[CPanoTable::ParamCount] = {};
    ASSERT_TRUE(loaded.LoadTable(path, out, true));
    EXPECT_TRUE(std::equal(out, out + CPanoTable::ParamCount, kSmall));
    // The first table, one from the middle (index 43) and the last, so a shift anywhere in the
    // file would show.
    for (auto [dx, dy, dt] : {std::tuple{-2, -1, -20}, {1, 0, 10}, {2, 1, 20}})
        EXPECT_EQ(tableOf(loaded, dx, dy, dt, kSmallEntries), tableOf(built, dx, dy, dt, kSmallEntries));

    // Saving does not create folders; a missing one makes it fail.
    EXPECT_FALSE(loaded.SaveToDisk(folder.file("missing/MotionTable.dat")));
}

TEST(MotionTable, DamagedFilesFailTheLoad)
{
    ScratchFolder folder;
    const std::wstring good = folder.file("good.dat");
    {
        CPanoTable built;
        ASSERT_TRUE(built.CreateTable(kSmall));
        ASSERT_TRUE(built.SaveToDisk(good));
    }
    const std::vector<char> bytes = readBytes(good);
    // The CPanoTable enumerators serve as array index and as header position, so field n sits at
    // byte 4 * n. Each call damages a fresh copy of the good file.
    auto withHeader = [&](int field, int value) {
        std::vector<char> damaged = bytes;
        std::memcpy(damaged.data() + 4 * field, &value, 4);
        return damaged;
    };
    std::vector<char> badEntry = bytes;
    const uint16_t beyond = kSmallEntries; // the first index past the ROI
    // Entry 17 of table 40, at byte 44 + 2 * (40 * 48 + 17) = 3918. Being deep in the data, it is
    // found only if the check goes past the first tables.
    std::memcpy(badEntry.data() + 44 + 2 * (40 * kSmallEntries + 17), &beyond, 2);

    struct Case {
        const char* name;
        std::vector<char> content;
        // Part of the one log line the load must write; it tells the reasons for refusal apart.
        const wchar_t* text;
        // Whether the load may ask for memory before it fails. Bad headers and short files must be
        // caught first, so a damaged size never leads to a huge request; a bad entry can show up
        // only after the tables are read.
        bool allocates;
    } cases[] = {
        // The header alone (44 bytes) once sized the tables before the
        // file showed it held them.
        {"truncated tables", {bytes.begin(), bytes.end() - 10}, L"LoadTable(): the file is shorter than its tables.", false},
        {"header alone", {bytes.begin(), bytes.begin() + 44}, L"LoadTable(): the file is shorter than its tables.", false},
        {"short header", {bytes.begin(), bytes.begin() + 30}, L"LoadTable(): fread() did not complete properly.", false},
        {"entry past the ROI", badEntry, L"LoadTable(): TableB failed integrity check.", true},
        {"dx step 0", withHeader(CPanoTable::StepDx, 0), L"parameters are not usable", false},
        {"θ step negative", withHeader(CPanoTable::StepTheta, -2), L"parameters are not usable", false},
        {"negative dy range", withHeader(CPanoTable::MaxDy, -1), L"parameters are not usable", false},
        {"negative search range", withHeader(CPanoTable::SearchRangeX, -1), L"parameters are not usable", false},
        {"grid past an int", withHeader(CPanoTable::MaxTheta, 2000000000), L"parameters are not usable", false},
        {"ROI too large", withHeader(CPanoTable::RoiHeight, 1 << 30), L"LoadTable(): RROI has too many pixels.", false},
        {"ROI negative", withHeader(CPanoTable::RoiWidth, -8), L"parameters are not usable", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = folder.file("damaged.dat");
        writeBytes(path, c.content);
        // With this limit nothing is refused; the allocator just counts. It is declared before the
        // table, so it outlives it.
        LimitedAllocator counting(SIZE_MAX);
        CPanoTable table(counting);
        int out[CPanoTable::ParamCount] = {};
        const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(table.LoadTable(path, out, true)); });
        EXPECT_EQ(linesWith(lines, c.text).size(), 1u);
        EXPECT_FALSE(table.Exists());
        EXPECT_EQ(counting.requests > 0, c.allocates);
        // Even a refused header is handed back unchanged. The 30-byte file is left out because it
        // has no complete header to compare.
        if (c.content.size() >= 44) { // the caller learns the file's parameters
            EXPECT_EQ(std::memcmp(out, c.content.data(), 44), 0);
        }
    }

    // Without the check the damaged entry goes through.
    writeBytes(folder.file("unchecked.dat"), badEntry);
    CPanoTable unchecked;
    int out[CPanoTable::ParamCount];
    EXPECT_TRUE(unchecked.LoadTable(folder.file("unchecked.dat"), out, false));

    CPanoTable none;
    const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(none.LoadTable(folder.file("absent.dat"), out, true)); });
    EXPECT_EQ(linesWith(lines, L"LoadTable(): Unable to load the requested table file.").size(), 1u);
}

TEST(MotionTable, AllocationHalvesUntilTheChunksFit)
{
    const std::size_t tableBytes = kSmallEntries * 2;
    CPanoTable whole;
    ASSERT_TRUE(whole.CreateTable(kSmall));

    // 75 tables: halves of 38 tables are refused, quarters of 19 fit.
    LimitedAllocator limited(20 * tableBytes);
    CPanoTable parts(limited);
    ASSERT_TRUE(parts.CreateTable(kSmall));
    EXPECT_EQ(parts.Divisor(), 4u);
    EXPECT_EQ(parts.ChunkCount(), 4u);
    // Indices 0, 43, 49, 50 and 74. Lookups must give the same contents as the undivided table,
    // whichever chunk a table ended up in.
    for (auto [dx, dy, dt] : {std::tuple{-2, -1, -20}, {1, 0, 10}, {2, 0, 20}, {-2, 1, -20}, {2, 1, 20}})
        EXPECT_EQ(tableOf(parts, dx, dy, dt, kSmallEntries), tableOf(whole, dx, dy, dt, kSmallEntries));

    // Saved from chunks, loaded whole.
    ScratchFolder folder;
    ASSERT_TRUE(parts.SaveToDisk(folder.file("t.dat")));
    CPanoTable loaded;
    int out[CPanoTable::ParamCount];
    ASSERT_TRUE(loaded.LoadTable(folder.file("t.dat"), out, true));
    EXPECT_EQ(tableOf(loaded, 2, 1, 20, kSmallEntries), tableOf(whole, 2, 1, 20, kSmallEntries));

    LimitedAllocator refusing(0);
    CPanoTable none(refusing);
    // 4437 tables of 64 × 616 entries take 349,848,576 bytes, which is 333.6 MB of 1048576 bytes;
    // the message rounds down.
    int big[CPanoTable::ParamCount] = {8, 2, 14, 64, 616, 16, 2, 4, 1, 28, 2};
    const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(none.CreateTable(big)); });
    EXPECT_EQ(linesWith(lines, L"AllocateMotionTablePtr(): Insufficient memory for motion table.\nRequired Memory: 333MB")
                  .size(),
              1u);
    // A failed build must leave the object empty, with no chunk kept.
    EXPECT_FALSE(none.Exists());
    EXPECT_EQ(none.ChunkCount(), 0u);
}

TEST(MotionTable, DefaultTableBuildsSavesAndLoadsWithTheCheck)
{
    const int defaults[CPanoTable::ParamCount] = {8, 2, 14, 64, 616, 16, 2, 4, 1, 28, 2};
    const int entries = 64 * 616;
    ScratchFolder folder;
    const std::wstring path = folder.file("MotionTable.dat");
    int count = 0;
    {
        CPanoTable table;
        ASSERT_TRUE(table.CreateTable(defaults, [&](int, int n) { count = n; }));
        // 17 dx (±16 by 2) × 9 dy (±4 by 1) × 29 θ (±28 by 2) = 4437.
        EXPECT_EQ(count, 4437);
        const uint16_t *first = nullptr, *last = nullptr;
        ASSERT_TRUE(table.GetTableAddress(-16, -4, -28, &first));
        ASSERT_TRUE(table.GetTableAddress(16, 4, 28, &last));
        EXPECT_EQ(last - first, 4436 * entries);
        // dx 18 is one step beyond the limit of 16.
        const auto lines = LogLineCapture::during([&] { EXPECT_FALSE(table.GetTableAddress(18, 0, 0, &last)); });
        EXPECT_EQ(linesWith(lines, L"out of bounds").size(), 1u);
        const std::vector<uint16_t> still = tableOf(table, 0, 0, 0, entries);
        // ASSERT stops at the first wrong entry, where EXPECT could print up to 39,424 failures.
        for (int i = 0; i < 616; ++i)
            for (int j = 0; j < 64; ++j)
                ASSERT_EQ(still[i * 64 + j], (i == 0 || j == 0) ? CPanoTable::kOutside : uint16_t(i * 64 + j));
        ASSERT_TRUE(table.SaveToDisk(path));
    }
    EXPECT_EQ(std::filesystem::file_size(path), 349848620u);
    CPanoTable loaded;
    int out[CPanoTable::ParamCount];
    ASSERT_TRUE(loaded.LoadTable(path, out, true));
    EXPECT_TRUE(std::equal(out, out + CPanoTable::ParamCount, defaults));
}
