/*
 * Drives FrameMatcher::MeanAbsDiff with hand-made tables and with tables built by CPanoTable. A
 * table entry names the reference pixel that a current pixel is compared with, so one pair of
 * frames gives different costs under different tables. The tests pin down which samples enter the
 * mean, that a full search recovers the motion a frame was made with, and that an oversized band
 * still yields a result.
 */
#include "Panoramic/FrameMatcher.h"
#include "Panoramic/PanoTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr uint16_t kOut = CPanoTable::kOutside;

} // namespace

TEST(CandidateCost, MeanOverTheInsideSamplesRoundedDownToEight)
{
    // 4 columns; the current frame's pixel k reads reference pixel table[k].
    const std::vector<uint8_t> reference = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
    // With an all-zero current frame each absolute difference equals the reference value itself,
    // so the expected costs are plain means: rows 0-1 give (10 + ... + 80) / 8 = 45.
    const std::vector<uint8_t> current(16, 0);
    std::vector<uint16_t> identity(16);
    for (uint16_t k = 0; k < 16; ++k)
        identity[k] = k;
    std::vector<uint16_t> threeOutside = identity;
    // Pixels 1 and 6 lie in rows 0-1 and leave 6 of the 8 samples there, which makes the NaN case
    // below.
    threeOutside[1] = threeOutside[6] = threeOutside[11] = kOut;
    std::vector<uint16_t> pairOutside = identity;
    pairOutside[0] = pairOutside[1] = kOut; // a whole word skipped
    std::vector<uint16_t> reversed(16);
    for (uint16_t k = 0; k < 16; ++k)
        reversed[k] = uint16_t(15 - k);

    struct Case {
        const char* name;
        const std::vector<uint16_t>& table;
        int r0, r1;
        double cost; // NaN: no multiple of 8 samples
    } cases[] = {
        {"rows 0-1", identity, 0, 2, 45.0},
        {"rows 2-3", identity, 2, 4, 125.0},
        {"all rows", identity, 0, 4, 85.0},
        // 13 samples inside: the first 8 of them count (pixels 0, 2, 3, 4, 5, 7, 8, 9).
        {"three outside", threeOutside, 0, 4, (10 + 30 + 40 + 50 + 60 + 80 + 90 + 100) / 8.0},
        {"pair outside", pairOutside, 0, 4, (30 + 40 + 50 + 60 + 70 + 80 + 90 + 100) / 8.0},
        {"reversed band", reversed, 1, 3, (120 + 110 + 100 + 90 + 80 + 70 + 60 + 50) / 8.0},
        {"fewer than 8", threeOutside, 0, 2, NAN},
        {"empty band", identity, 2, 2, NAN},
    };
    FrameMatcher matcher;
    ASSERT_TRUE(matcher.IsReady());
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves the output unwritten fails in
        // both branches.
        double cost = -1;
        matcher.MeanAbsDiff(reference.data(), current.data(), 4, c.r0, c.r1, c.table.data(), &cost);
        if (std::isnan(c.cost))
            EXPECT_TRUE(std::isnan(cost)) << c.name << ": " << cost;
        else
            EXPECT_DOUBLE_EQ(cost, c.cost) << c.name;
    }
}

TEST(CandidateCost, TheTrueMotionOfASpeckleFrameIsTheBestCandidate)
{
    // 32 × 24 ROI, shifts up to ±4 by 1, rotations up to ±2.0° by 1.0°.
    const int params[CPanoTable::ParamCount] = {2, 2, 10, 32, 24, 4, 1, 4, 1, 20, 10};
    const int w = 32, h = 24;
    CPanoTable table;
    ASSERT_TRUE(table.CreateTable(params));
    std::mt19937 random(5);
    std::vector<uint8_t> reference(w * h);
    for (uint8_t& v : reference)
        v = uint8_t(random());

    FrameMatcher matcher;
    for (auto [tdx, tdy, tdt] : {std::tuple{3, -2, 0}, {-4, 1, 10}, {0, 0, -20}}) {
        // The current frame is what its table says it sees of the reference.
        const uint16_t* truth = nullptr;
        ASSERT_TRUE(table.GetTableAddress(tdx, tdy, tdt, &truth));
        // Pixels without a source stay 0. The true table marks the same pixels as outside, so they
        // never enter its cost, which comes to exactly 0.
        std::vector<uint8_t> current(w * h, 0);
        for (int k = 0; k < w * h; ++k)
            if (truth[k] != kOut)
                current[k] = reference[truth[k]];

        double best = 2e9;
        std::tuple<int, int, int> found;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                for (int dt = -20; dt <= 20; dt += 10) {
                    const uint16_t* candidate = nullptr;
                    ASSERT_TRUE(table.GetTableAddress(dx, dy, dt, &candidate));
                    double cost;
                    matcher.MeanAbsDiff(reference.data(), current.data(), w, 2, h - 2, candidate, &cost);
                    // Strictly less: a NaN cost never wins, and an earlier candidate keeps a tie,
                    // so a wrong motion that reached 0 before the true one would fail the test.
                    if (cost < best)
                        best = cost, found = {dx, dy, dt};
                }
        EXPECT_EQ(found, std::make_tuple(tdx, tdy, tdt));
        EXPECT_EQ(best, 0.0);
    }
}

TEST(CandidateCost, ABandLargerThanTheBuffersStopsAtTheirSize)
{
    // 400 × 300 pixels would overrun the sample buffers.
    const int w = 400, h = 300;
    std::vector<uint16_t> table(w * h);
    // The modulo keeps each entry inside the 1000-byte reference.
    for (int k = 0; k < w * h; ++k)
        table[k] = uint16_t(k % 1000);
    // |7 - 3| = 4 at every pixel, so the mean is 4 however many samples are counted.
    const std::vector<uint8_t> reference(1000, 7);
    const std::vector<uint8_t> current(w * h, 3);
    FrameMatcher matcher;
    double cost = 0;
    matcher.MeanAbsDiff(reference.data(), current.data(), w, 0, h, table.data(), &cost);
    EXPECT_DOUBLE_EQ(cost, 4.0);
}
