#include "CompoundRoadFixture.h"

#include "imgchain/CompoundBlanking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using CompoundRoad = compoundtest::Road;

namespace {

TEST(CompoundBlanking, WeightTapersOverTwelveLinesAtEachEdge)
{
    const struct {
        int e, expected;
    } cases[] = {{-1, 0}, {0, 4}, {5, 127}, {10, 251}, {11, 256}, {12, 256}, {40, 256},
                 {52, 256}, {53, 251}, {58, 127}, {63, 4}, {64, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(compound::BlankingWeight(c.e, 64), c.expected) << c.e;
}

// The weight of pixel (x, y) in the frame steered by `deviation`, found
// through the scan converter's own inverse mapping.
int rawWeight(const CompoundRoad& r, int deviation, int x, int y)
{
    const URect rect = r.sc.getImageRectLD(&r.s.probe);
    int line = -1, sample = 0;
    unsigned lineFrac = 0, sampleFrac = 0;
    const double steer = scantest::radians(deviation);
    ScanConverter::GetPreciseUSCoordinates(x, y, &line, &sample, &lineFrac, &sampleFrac, rect, &r.s.probe,
                                           r.sc.m_soundVelocity, deviation, 0, r.sc.m_lineDensity,
                                           r.sc.m_samplingFreq, r.sc.m_origin, r.sc.m_microns, std::sin(steer),
                                           std::cos(steer), true);
    if (sample < 0 || sample >= rect.bottom - rect.top)
        return 0;
    return compound::BlankingWeight(line, rect.right - rect.left + 1);
}

TEST(CompoundBlanking, CentreCountsTwiceAndUncoveredPixelsAreBlankEverywhere)
{
    CompoundRoad r(3);
    // Steep enough that the steered frames pass the centre's taper.
    r.sc.m_angles[0] = 30000;
    r.configure();
    const int a = r.sc.m_angles[0];
    int fullPair = 0, centreMissing = 0;
    for (int y = 0; y < r.s.height; ++y)
        for (int x = 0; x < r.s.width; ++x) {
            const std::size_t p = std::size_t(y) * r.s.width + x;
            const int left = rawWeight(r, -a, x, y), right = rawWeight(r, a, x, y);
            // The centre frame tapers only where a steered frame is whole.
            const int taper = rawWeight(r, 0, x, y);
            const int centre = taper && std::max(left, right) < 256 ? 256 : taper;
            const int m0 = r.p.GetMask(0)[p], m1 = r.p.GetMask(1)[p], m2 = r.p.GetMask(2)[p];
            ASSERT_EQ(r.p.GetMask(9)[p], left + 2 * centre + right) << x << "," << y;
            if (centre == 0) {
                centreMissing += left + right > 0;
                ASSERT_EQ(m0 + m1 + m2, 0) << x << "," << y;
            } else if (centre == 256 && right == 256 && left == 0) {
                ++fullPair;
                ASSERT_EQ(m0, 0);
                ASSERT_EQ(m1, 170);
                ASSERT_EQ(m2, 85);
            } else {
                // Normalised: the weights of a covered pixel add up to one, to rounding.
                ASSERT_LE(m0 + m1 + m2, 256);
                ASSERT_GE(m0 + m1 + m2, 253);
            }
        }
    EXPECT_GT(fullPair, 0);
    EXPECT_GT(centreMissing, 0); // steered frames reach where the centre does not
}

// Each angle's mask covers the pixels its own image draws, on a convex
// array as on a linear one, steered either way; and by the centre frame's
// edges, where only the steered frames' end lines reach, the centre frame
// keeps most of the weight.
TEST(CompoundBlanking, EachMaskCoversWhatItsAngleDraws)
{
    const struct {
        const char* name;
        scantest::ScanSetup setup;
    } cases[] = {{"convex", scantest::convex()}, {"linear", scantest::linear()}};
    for (const auto& c : cases) {
        CompoundRoad r(3, 0, c.setup);
        r.sc.m_angles[0] = 12000;
        r.configure();
        r.cycleMain();
        const auto centreImage = r.angle(1);
        for (int i : {0, 2}) {
            const auto image = r.angle(i);
            const auto mask = r.mask(i);
            int both = 0, apart = 0;
            for (int p = 0; p < r.pixels(); ++p) {
                if (!centreImage[p])
                    continue;
                both += image[p] && mask[p];
                apart += (image[p] != 0) != (mask[p] != 0);
            }
            EXPECT_GT(both, 1000) << c.name << " angle " << i;
            // The two part only along the frame's edges, a line's width.
            EXPECT_LT(apart, both / 10) << c.name << " angle " << i;
        }
        const int a = r.sc.m_angles[0];
        int edge = 0;
        for (int y = 0; y < r.s.height; ++y)
            for (int x = 0; x < r.s.width; ++x) {
                const std::size_t p = std::size_t(y) * r.s.width + x;
                const int centre = rawWeight(r, 0, x, y);
                const int left = rawWeight(r, -a, x, y), right = rawWeight(r, a, x, y);
                if (centre == 0 || centre == 256 || std::max(left, right) == 256)
                    continue;
                ++edge;
                // To the fixed point's rounding.
                ASSERT_GE(r.p.GetMask(1)[p], 2 * 256 * 256 / (2 * 256 + left + right) - 2) << c.name << " " << x << "," << y;
            }
        EXPECT_GT(edge, 0) << c.name;
    }
}

} // namespace
