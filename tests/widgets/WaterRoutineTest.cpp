/*
 * Checks CWaterRoutine, which keeps two height fields and uses them to refract and light a
 * background image, on a field small enough to work out by hand. Tests raise cells with blobs or
 * boxes, run one step or render once, and compare single cells or whole fields with computed
 * values. A step on page 0 writes field 0 from field 1, and page 1 swaps the two, so the field a
 * test raises decides whether it acts as old or new. The outermost ring of cells is never written,
 * and expected values are limited to the interior.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "widgets/CWaterRoutine.h"

namespace {

// Width and height differ so that mixing them up shows. The interior is columns 1 to 6 and rows 1
// to 4.
constexpr int kWaterW = 8;
constexpr int kWaterH = 6;

// A background with a different value in every pixel and a destination
// filled with a marker, so both a copy and an untouched pixel show.
struct WaterImages {
    std::vector<uint32_t> source;
    std::vector<uint32_t> destination;
    WaterImages() : source(kWaterW * kWaterH), destination(kWaterW * kWaterH, 0xDEADBEEFu) {
        // The last index, 47, gives colour bytes 141, 94 and 47, so no byte carries into the next
        // and no two pixels are equal.
        for (int i = 0; i < kWaterW * kWaterH; ++i)
            source[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030201);
    }
    // True only if the interior equals the source and the border still holds the marker, so
    // writing outside the interior fails too.
    bool isPlainCopy() const {
        for (int y = 0; y < kWaterH; ++y)
            for (int x = 0; x < kWaterW; ++x) {
                const int i = y * kWaterW + x;
                const bool interior = x >= 1 && x <= kWaterW - 2 && y >= 1 && y <= kWaterH - 2;
                if (destination[i] != (interior ? source[i] : 0xDEADBEEFu))
                    return false;
            }
        return true;
    }
};

// Takes a copy, so later steps on the water don't alter what was read. The water must have been
// created at the size above, as that many cells are read.
std::vector<int32_t> waterField(const CWaterRoutine& water, int field) {
    const int32_t* cells = water.Heights(field);
    return std::vector<int32_t>(cells, cells + kWaterW * kWaterH);
}

} // namespace

TEST(WaterRoutineTest, RenderAfterCreateOrFlattenCopiesTheInterior) {
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    WaterImages images;
    water.Render(images.source.data(), images.destination.data());
    EXPECT_TRUE(images.isPlainCopy());

    water.HeightBlob(4, 3, 2, 400, 0);
    WaterImages disturbed;
    water.Render(disturbed.source.data(), disturbed.destination.data());
    EXPECT_FALSE(disturbed.isPlainCopy());

    // The other field is raised as well, so flattening has to clear both before the picture can be
    // plain again.
    water.HeightBlob(3, 2, 2, 400, 1);
    water.FlattenWater();
    WaterImages flat;
    water.Render(flat.source.data(), flat.destination.data());
    EXPECT_TRUE(flat.isPlainCopy());
}

TEST(WaterRoutineTest, ShiftedColourKeepsAlphaAndLimitsEachByte) {
    CWaterRoutine water;
    // The shift is subtracted from each colour byte: FF - 10 = EF, 10 - 10 = 00, and 05 - 10 stops
    // at 00. The top byte stays 80. A negative shift brightens and stops at FF.
    EXPECT_EQ(water.GetShiftedColor(0x80FF1005u, 16), 0x80EF0000u);
    EXPECT_EQ(water.GetShiftedColor(0x80FF1005u, -300), 0x80FFFFFFu);
    EXPECT_EQ(water.GetShiftedColor(0x12345678u, 0), 0x12345678u);
}

TEST(WaterRoutineTest, OperationsBeforeCreateDoNothing) {
    CWaterRoutine water;
    WaterImages images;
    // Negative coordinates ask for a random place, which has to work out even while the field has
    // no cells to choose from.
    water.HeightBlob(-1, -1, 1, 10, 0);
    water.CalcWater(0, 5);
    water.SineBlob(2, 2, 1, 10, 0);
    water.Render(images.source.data(), images.destination.data());
    EXPECT_EQ(images.destination, std::vector<uint32_t>(kWaterW * kWaterH, 0xDEADBEEFu));
}

TEST(WaterRoutineTest, BlobAndBoxTouchOnlyTheirInteriorCells) {
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    water.HeightBlob(4, 3, 2, 100, 0);
    const std::vector<int32_t> blob = waterField(water, 0);
    for (int y = 0; y < kWaterH; ++y)
        for (int x = 0; x < kWaterW; ++x) {
            const int dx = x - 4, dy = y - 3;
            // The radius is exclusive: with radius 2, cells at distance 2 stay at 0, which leaves
            // the nine cells around the centre.
            const bool inside = y >= 1 && y <= 4 && x >= 2 && x <= 5 && dx * dx + dy * dy < 4;
            EXPECT_EQ(blob[y * kWaterW + x], inside ? 100 : 0) << x << "," << y;
        }
    EXPECT_EQ(waterField(water, 1), std::vector<int32_t>(kWaterW * kWaterH, 0));

    // A box at the corner: only the clipped interior part, on field 1.
    CWaterRoutine box;
    box.Create(kWaterW, kWaterH);
    // Around (1, 1) a size of 2 spans -1 to 2 in both directions, the far end being exclusive;
    // clipping leaves cells 1 and 2.
    box.HeightBox(1, 1, 2, 7, 1);
    const std::vector<int32_t> cells = waterField(box, 1);
    for (int y = 0; y < kWaterH; ++y)
        for (int x = 0; x < kWaterW; ++x)
            EXPECT_EQ(cells[y * kWaterW + x], (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 7 : 0) << x << "," << y;
    // Centred on the border itself, the box reaches past both far edges. Only its interior part
    // may be raised, up to the cell at column 6, row 4.
    box.HeightBox(kWaterW - 1, kWaterH - 1, 3, 9, 1);
    const std::vector<int32_t> corner = waterField(box, 1);
    for (int x = 0; x < kWaterW; ++x) {
        EXPECT_EQ(corner[(kWaterH - 1) * kWaterW + x], 0);
        EXPECT_EQ(corner[x], 0);
    }
    for (int y = 0; y < kWaterH; ++y)
        EXPECT_EQ(corner[y * kWaterW + kWaterW - 1], 0);
    EXPECT_EQ(corner[(kWaterH - 2) * kWaterW + kWaterW - 2], 9);
}

TEST(WaterRoutineTest, WaveStepDampsByTheShift) {
    // Field 0 is the new field of page 0; the old field stays 0, so each
    // cell becomes v - (v >> damping) with v = -new.
    for (const auto& [damping, expected] : {std::pair{0, 0}, std::pair{5, -62}}) {
        CWaterRoutine water;
        water.Create(kWaterW, kWaterH);
        water.HeightBlob(4, 3, 1, 64, 0); // one cell
        ASSERT_EQ(waterField(water, 0)[3 * kWaterW + 4], 64);
        water.CalcWater(0, damping);
        EXPECT_EQ(waterField(water, 0)[3 * kWaterW + 4], expected) << damping;
        // The old field is only read by the step.
        EXPECT_EQ(waterField(water, 1), std::vector<int32_t>(kWaterW * kWaterH, 0));
    }
    // The old field feeds the new one: one raised cell spreads to its
    // eight neighbours on page 1 (new field 1, old field 0).
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    // Each neighbour receives a quarter of 256, which is 64, before damping. The raised cell isn't
    // its own neighbour and so gets 0.
    water.HeightBlob(4, 3, 1, 256, 0);
    water.CalcWater(1, 5);
    const std::vector<int32_t> next = waterField(water, 1);
    EXPECT_EQ(next[2 * kWaterW + 3], 64 - (64 >> 5)); // 62
    EXPECT_EQ(next[3 * kWaterW + 5], 62);
    EXPECT_EQ(next[3 * kWaterW + 4], 0);
    EXPECT_EQ(next[3 * kWaterW + 6], 0);
}

TEST(WaterRoutineTest, RandomPlacementStaysInsideAndTooLargeARadiusPlacesNothing) {
    // A fixed seed makes the same places come up in each run on a given platform.
    std::srand(1234);
    for (int round = 0; round < 200; ++round) {
        // A new field per round, so the count below covers exactly one box.
        CWaterRoutine water;
        water.Create(kWaterW, kWaterH);
        water.HeightBox(-1, -1, 1, 5, 0);
        const std::vector<int32_t> cells = waterField(water, 0);
        int raised = 0;
        for (int y = 0; y < kWaterH; ++y)
            for (int x = 0; x < kWaterW; ++x)
                if (cells[y * kWaterW + x] != 0) {
                    ++raised;
                    EXPECT_TRUE(x >= 1 && x <= kWaterW - 2 && y >= 1 && y <= kWaterH - 2);
                }
        EXPECT_EQ(raised, 4); // the whole 2 x 2 box fits
    }
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    // Radius 3 needs 7 cells against a height of 6, so no random centre fits; radius 2 would need
    // 5 and still fit.
    for (int radius : {3, 4, 100}) { // 2r + 1 >= the field's height
        water.HeightBlob(-1, -1, radius, 5, 0);
        water.SineBlob(-1, 2, radius, 5, 0);
        water.HeightBox(-1, -1, radius, 5, 0);
    }
    EXPECT_EQ(waterField(water, 0), std::vector<int32_t>(kWaterW * kWaterH, 0));
}

TEST(WaterRoutineTest, CopiesOwnTheirFields) {
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    water.HeightBlob(4, 3, 1, 11, 0);
    CWaterRoutine copy(water);
    ASSERT_NE(copy.Heights(0), water.Heights(0));
    EXPECT_EQ(waterField(copy, 0), waterField(water, 0));
    // Changing the original must leave the copy alone, which a shared field would not.
    water.FlattenWater();
    EXPECT_EQ(waterField(copy, 0)[3 * kWaterW + 4], 11);
    CWaterRoutine assigned;
    // The target was never created, so assignment has to bring the size and the fields along.
    assigned = copy;
    EXPECT_EQ(waterField(assigned, 0)[3 * kWaterW + 4], 11);
}

TEST(WaterRoutineTest, SmoothingBigFilterAndWarpFollowTheirStencils)
{
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    water.HeightBlob(4, 3, 1, 64, 1); // old field of page 0
    water.SmoothWater(0);
    EXPECT_EQ(waterField(water, 0)[2 * kWaterW + 3], 4); // ((64 >> 3) + 0) >> 1
    EXPECT_EQ(waterField(water, 0)[3 * kWaterW + 4], 0);

    CWaterRoutine big;
    big.Create(kWaterW, kWaterH);
    big.HeightBlob(4, 3, 1, 256, 1);
    // Undamped, the three kinds of neighbour get 64, 16 and 32. Damping by 5 takes off 2, 0 and 1,
    // since 16 >> 5 is 0.
    big.CalcWaterBigFilter(0, 5);
    const std::vector<int32_t> cells = waterField(big, 0);
    EXPECT_EQ(cells[3 * kWaterW + 3], 62); // direct neighbour: (2 * 256) >> 3, damped
    EXPECT_EQ(cells[3 * kWaterW + 2], 16); // two cells away: (256 >> 1) >> 3
    EXPECT_EQ(cells[2 * kWaterW + 3], 31); // diagonal: 256 >> 3, damped
    EXPECT_EQ(cells[3 * kWaterW + 4], 0);
    EXPECT_EQ(cells[3 * kWaterW + 1], 0); // outside the filter's interior

    CWaterRoutine warp;
    warp.Create(kWaterW, kWaterH);
    // The height falls off linearly with distance from the centre: 2 * 10 in the middle, 1 * 10
    // beside it, and about 0.59 * 10 on the diagonal.
    warp.WarpBlob(4, 3, 2, 640, 0);
    const std::vector<int32_t> warped = waterField(warp, 0);
    EXPECT_EQ(warped[3 * kWaterW + 4], 20); // (2 - 0) * (640 / 64)
    EXPECT_EQ(warped[3 * kWaterW + 5], 10);
    EXPECT_EQ(warped[4 * kWaterW + 5], 5); // (2 - sqrt 2) * 10, truncated
}

TEST(WaterRoutineTest, LightShadesTheRefractedPixelBySlope)
{
    CWaterRoutine water;
    water.Create(kWaterW, kWaterH);
    // A single raised cell makes a slope of 16 towards its flat neighbours; an eighth of that, 2,
    // is the offset in pixels.
    water.HeightBlob(4, 3, 1, 16, 0);
    WaterImages images;
    // The raised cell at column 4, row 3 shows source pixel (6, 5), which lies in the border row:
    // the border is never drawn but may be read.
    water.Render(images.source.data(), images.destination.data());
    // At the raised cell: slope 16 both ways, two cells right and down, darker.
    EXPECT_EQ(images.destination[3 * kWaterW + 4],
              water.GetShiftedColor(images.source[5 * kWaterW + 6], 16));
    // Left of it: slope -16, two cells left, brighter.
    EXPECT_EQ(images.destination[3 * kWaterW + 3],
              water.GetShiftedColor(images.source[3 * kWaterW + 1], -16));
    // Far from the raised cell both slopes are 0, so the pixel is neither moved nor shaded.
    EXPECT_EQ(images.destination[1 * kWaterW + 1], images.source[1 * kWaterW + 1]);
}
