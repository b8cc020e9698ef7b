// The shape of the tables CalcTables builds: runs, mask, bounds, and what it
// does with probes and sizes it cannot map.

#include "ScanTestSetups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace scantest;

namespace
{
// Counts the bytes that are exactly 255, so a mask byte with some other non-zero value would make
// the total fall short of m_pixelCount.
int maskCount(const ScanConvertTables& t)
{
    const std::uint8_t* mask = t.m_mask.Ptr();
    return int(std::count(mask, mask + std::size_t(t.m_width) * t.m_height, 255));
}

// An inclusive box: a single pixel at column 4 has left and right both 4. The defaulted comparison
// lets EXPECT_EQ compare all four sides at once.
struct Bounds
{
    int left, right, top, bottom;
    bool operator==(const Bounds&) const = default;
};

// Note the argument order of the getter, left, right, top, bottom, which the fields of Bounds
// follow.
Bounds boundsOf(const ScanConverter& converter)
{
    Bounds b{};
    converter.getSCBoundraies(&b.left, &b.right, &b.top, &b.bottom);
    return b;
}

// A linear array seen through pixels 10 cm wide: only the column over the
// array's centre falls on a line.
ScanSetup oneColumn()
{
    // The array spans 192 * 0.2 mm = 38.4 mm, 19.2 mm to either side of its centre. With the
    // origin in column 4, columns 3 and 5 already lie 100 mm off, so just column 4 can map to a
    // line. Going down, the last row 59 is at 59 * 0.3 = 17.7 mm, sample 35.4 of a frame that
    // reaches sample 73.
    ScanSetup s = linear();
    s.prms.m_microns = UPoint(100000, 300);
    s.width = 9;
    s.height = 60; // ends above the frame's last sample
    s.prms.m_origin = UPoint(4, 0);
    return s;
}
} // namespace

TEST(ScanTableStructure, RunsCoverTheValidPixelsInRowThenColumnOrder)
{
    for (const ScanSetup& s : {convex(), phased(), concave(3), with20DegreeExtension(linear())}) {
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        ASSERT_GT(t.m_runCount, 0);
        // GetSize is in bytes, and the block must be exactly as long as its runs, with no spare
        // room.
        EXPECT_EQ(t.m_runs.GetSize(), unsigned(t.m_runCount) * sizeof(ScanRun));
        EXPECT_EQ(maskCount(t), int(t.m_pixelCount));

        // previousEnd is one past the last column of the run before, and -1 for the row lets the
        // first run start in row 0.
        int previousRow = -1, previousEnd = -1;
        std::uint32_t pixels = 0;
        for (int r = 0; r < t.m_runCount; ++r) {
            const ScanRun run = t.runs()[r];
            ASSERT_GT(run.length, 0);
            ASSERT_LE(run.x + run.length, s.width);
            // Strictly greater, since touching runs should have been one: after a run at column 10
            // of length 5, previousEnd is 15, and the next run in that row may start at 16 at the
            // earliest.
            if (run.y == previousRow)
                ASSERT_GT(run.x, previousEnd) << "runs of one row must be apart and in column order";
            else
                ASSERT_GT(int(run.y), previousRow);
            for (int j = 0; j < run.length; ++j)
                ASSERT_EQ(t.m_mask.Ptr()[std::size_t(run.y) * s.width + run.x + j], 255);
            previousRow = run.y;
            previousEnd = run.x + run.length;
            pixels += run.length;
        }
        // Together with the checks above this makes the mask the exact union of the runs: the runs
        // are disjoint, each of their pixels is 255, and their lengths add up to the number of 255
        // bytes.
        EXPECT_EQ(pixels, t.m_pixelCount);

        // The bounds are the box of the mask.
        Bounds box{s.width, 0, s.height, 0};
        // The box starts inverted, left at the width and right at 0, so the first valid pixel sets
        // all four sides.
        for (int row = 0; row < s.height; ++row)
            for (int column = 0; column < s.width; ++column)
                if (t.m_mask.Ptr()[std::size_t(row) * s.width + column] == 255)
                    box = {std::min(box.left, column), std::max(box.right, column), std::min(box.top, row),
                           std::max(box.bottom, row)};
        EXPECT_EQ(boundsOf(converter), box);
    }
}

TEST(ScanTableStructure, OneColumnSectorIsConvertedDownToItsLastRun)
{
    ScanSetup s = oneColumn();
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    const ScanConvertTables& t = converter.tables();
    ASSERT_GT(t.m_runCount, 1);
    // The valid pixels reach the bottom edge, so the last run is in the last row and a conversion
    // that stops one run early would leave that row at 0.
    const ScanRun last = t.runs()[t.m_runCount - 1];
    EXPECT_EQ(last.y, s.height - 1);
    EXPECT_EQ(boundsOf(converter), (Bounds{4, 4, t.runs()[0].y, s.height - 1}));

    // With every sample at 200 the interpolated value does not depend on where a pixel falls
    // between lines and samples, so one expected grey value serves all rows.
    const std::vector<std::uint8_t> frame(std::size_t(s.lines()) * s.samples(), 200);
    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 0);
    ASSERT_TRUE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(),
                                        ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));
    for (int r = 0; r < t.m_runCount; ++r) {
        const ScanRun run = t.runs()[r];
        ASSERT_EQ(run.x, 4);
        ASSERT_EQ(run.length, 1);
        // The weights of each direction add up to 255, not 256, hence 65025 = 255 * 255: 200 *
        // 65025 = 13005000, and shifted down by 16 bits that is 198.
        EXPECT_EQ(image[std::size_t(run.y) * s.width + 4], 198) << "row " << run.y; // 200 * 65025 >> 16
    }

    // One row high: a single run of one pixel.
    s.height = 1;
    // With the origin at row 0 the one row would be at depth 0, above the first sample, 10. Moving
    // the origin to -30 puts it at 30 * 0.3 = 9 mm, which is sample 18.
    s.prms.m_origin = UPoint(4, -30);
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    ASSERT_EQ(converter.tables().m_runCount, 1);
    std::uint8_t row[9] = {};
    ASSERT_TRUE(converter.ScanConvertBW(frame.data(), row, s.samples(), s.lines(), ScanConverter::SharpnessOff,
                                        ScanConverter::InterpBilinear));
    EXPECT_EQ(row[4], 198);
    EXPECT_EQ(boundsOf(converter), (Bounds{4, 4, 0, 0}));
}

TEST(ScanTableStructure, NoValidPixelLeavesEmptyTablesAndAnInvertedBox)
{
    ScanSetup s = convex();
    s.prms.m_origin = UPoint(5000, 5000); // the sector lies far off the image
    ScanConverter converter;
    // An image without a valid pixel is not an error: CalcTables succeeds and the counts are zero.
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    EXPECT_EQ(converter.tables().m_pixelCount, 0u);
    EXPECT_EQ(converter.tables().m_runCount, 0);
    // The box keeps its starting values, so left > right and top > bottom mark it as empty. Code
    // that walks from left to right over it does nothing.
    EXPECT_EQ(boundsOf(converter), (Bounds{s.width, 0, s.height, 0}));

    // A convex probe without a radius maps every pixel to no finite position.
    s = convex();
    s.probe.m_radius = 0;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    EXPECT_EQ(converter.tables().m_pixelCount, 0u);
}

TEST(ScanTableStructure, RefusedCallsKeepThePreviousTables)
{
    const ScanSetup s = convex();
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    const std::uint32_t pixels = converter.tables().m_pixelCount;
    // A copy, not a pointer: the comparison at the end needs the old bytes even if a refused call
    // were to overwrite the converter's own block.
    const std::vector<std::uint8_t> mask(converter.tables().m_mask.Ptr(), converter.tables().m_mask.Ptr() + s.width * s.height);
    const Bounds bounds = boundsOf(converter);

    prmsScanConvert negativeFrame = s.prms;
    // The rectangle now runs from sample 10 to 5, a frame of negative height.
    negativeFrame.m_imageRect.bottom = negativeFrame.m_imageRect.top - 5;
    // One fault per call: no probe, a negative width, a height one past the limit, and the
    // negative frame. The sizes differ from the setup's 160 x 120, so a call that stored its size
    // before checking its arguments would show up in m_width.
    EXPECT_FALSE(converter.CalcTables(nullptr, s.prms, 50, 50));
    EXPECT_FALSE(converter.CalcTables(&s.probe, s.prms, -1, 50));
    EXPECT_FALSE(converter.CalcTables(&s.probe, s.prms, 50, ScanConverter::maxImageSide + 1));
    EXPECT_FALSE(converter.CalcTables(&s.probe, negativeFrame, 50, 50));

    const ScanConvertTables& t = converter.tables();
    EXPECT_EQ(t.m_pixelCount, pixels);
    EXPECT_EQ(t.m_width, s.width);
    EXPECT_TRUE(std::equal(mask.begin(), mask.end(), t.m_mask.Ptr()));
    EXPECT_EQ(boundsOf(converter), bounds);
}

TEST(ScanTableStructure, UnknownProbeTypesAreMappedAsLinear)
{
    const ScanSetup s = linear();
    ScanConverter reference;
    ASSERT_TRUE(reference.CalcTables(&s.probe, s.prms, s.width, s.height));
    for (int type : {1, 4, 7, -1}) {
        ScanSetup other = s;
        other.probe.m_type = type;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&other.probe, other.prms, s.width, s.height));
        const ScanConvertTables &a = reference.tables(), &b = converter.tables();
        // Must stop the test on a mismatch, because the memcmp calls below take their length from
        // this count for both tables.
        ASSERT_EQ(a.m_pixelCount, b.m_pixelCount) << "type " << type;
        // Each entry has a four-byte index and two one-byte weights, sample first and line second.
        // Comparing raw bytes demands identical tables, not just similar ones.
        EXPECT_EQ(0, std::memcmp(a.pixelIndex(), b.pixelIndex(), a.m_pixelCount * 4)) << "type " << type;
        EXPECT_EQ(0, std::memcmp(a.pixelWeights(), b.pixelWeights(), a.m_pixelCount * 2)) << "type " << type;
    }
}

TEST(ScanTableStructure, ConcaveImagesLieAboveTheOrigin)
{
    for (int type : {3, 0}) {
        // Samples deep enough to pass the centre of the arc: below the
        // origin they would still fall in the frame.
        ScanSetup s = concave(type);
        // Samples become 2 mm instead of 0.625 mm, so 64 of them reach 128 mm, past the centre of
        // the 60 mm arc. At the usual rate they would end after 40 mm and the rows below the
        // origin would be empty anyway.
        s.prms.m_samplingFreq = 385000;
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        ASSERT_GT(t.m_runCount, 0);
        EXPECT_LT(int(t.runs()[t.m_runCount - 1].y), s.prms.m_origin.y);
        int top = 0, right = 0, bottom = 0, left = 0;
        converter.getSCBoundraies(&left, &right, &top, &bottom);
        // The image has 120 rows and the origin is row 110, so rows 110 to 119 exist and have to
        // stay invalid. The sector must still reach row 109, the last one above the origin.
        EXPECT_EQ(bottom, s.prms.m_origin.y - 1);
    }
}

TEST(ScanTableStructure, ExtendedLineWeightsNeverWrapPastTheNextLine)
{
    // Some of the pixels of either image sit right on a full line.
    for (const ScanSetup& s : {with20DegreeExtension(linear()), with20DegreeExtension(convex())}) {
        ScanConverter converter;
        ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
        const ScanConvertTables& t = converter.tables();
        int nearFullLine = 0;
        for (std::uint32_t k = 0; k < t.m_pixelCount; ++k) {
            // A weight is 16 per sub-line, one short: 255 would mean "next line".
            ASSERT_LT(t.pixelWeights()[2 * k + 1], 255);
            // Counts line weights of 0, positions right on a line. The check after the loop makes
            // sure that such pixels occur at all, as otherwise the limit above would prove little.
            nearFullLine += t.pixelWeights()[2 * k + 1] == 0;
        }
        EXPECT_GT(nearFullLine, 0);
    }
}

TEST(ScanTableStructure, OutOfMemoryLeavesNothingToConvert)
{
    const ScanSetup s = convex();
    ScanConverter converter;
    ASSERT_TRUE(converter.CalcTables(&s.probe, s.prms, s.width, s.height));
    // Every block above 4 KB fails; the pixel tables of a new size need more.
    MemoryBlockHeap::setRealloc([](void* block, std::size_t bytes) -> void* {
        // Returning null without calling realloc leaves the old block allocated, just as a failed
        // realloc does.
        return bytes > 4096 ? nullptr : std::realloc(block, bytes);
    });
    // The narrower image still needs 150 * 120 = 18000 bytes for its mask alone, well above the 4
    // KB.
    const bool built = converter.CalcTables(&s.probe, s.prms, s.width - 10, s.height);
    // The hook is shared by all blocks, so it is removed before the first check, and no failing
    // check can leave it in place for later tests.
    MemoryBlockHeap::setRealloc(nullptr);
    EXPECT_FALSE(built);
    // Unlike refused arguments, a failed allocation does not keep the previous tables: both counts
    // drop to zero.
    EXPECT_EQ(converter.tables().m_pixelCount, 0u);
    EXPECT_EQ(converter.tables().m_runCount, 0);

    const std::vector<std::uint8_t> frame(std::size_t(s.lines()) * s.samples(), 200);
    std::vector<std::uint8_t> image(std::size_t(s.width) * s.height, 9);
    EXPECT_FALSE(converter.ScanConvertBW(frame.data(), image.data(), s.samples(), s.lines(),
                                         ScanConverter::SharpnessOff, ScanConverter::InterpBilinear));
    // With no tables, neither the conversion nor the mask may touch the image; the 9s stand for
    // whatever the caller had there.
    converter.ApplyMask(image.data());
    EXPECT_TRUE(std::all_of(image.begin(), image.end(), [](std::uint8_t v) { return v == 9; }));
}
