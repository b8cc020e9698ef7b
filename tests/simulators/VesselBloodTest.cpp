// Blood flowing through a vessel: each scatterer keeps to its stream line
// and its speed, and blood that comes back in at the vessel's start is new
// blood, so that a gate held on the vessel sees the flow's profile over time
// rather than the same few scatterers again and again.
#include "EchoLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace vessel_blood_test {
namespace {

using echo_test::phantomOf;
using simulators::PciSimulatedScatterer;

// A vessel along x from −10 to 10 mm at 40 mm, 4 mm wide, 0.25 m/s on its
// axis: its fastest blood goes round in 80 ms.
constexpr const char* kVessel = "sound 1540\nspeckle 3 2 300\nvessel -10000 40000 10000 40000 2000 250000\n";
constexpr double kLength = 20000, kRadius = 2000, kPeak = 250000, kDepth = 40000;

std::vector<PciSimulatedScatterer> bloodAt(const simulators::PciSimulatedPhantom& phantom, double time)
{
    std::vector<PciSimulatedScatterer> blood;
    constexpr double kAll = std::numeric_limits<double>::max();
    phantom.motion().bloodAt(time, 0, -kAll, kAll, blood);
    return blood;
}

// Over a millisecond every scatterer moves along the axis by its stream
// line's speed, or comes back in at the start, whatever lap it is in.
TEST(VesselBloodTest, BloodKeepsToItsStreamLineAndSpeedInEveryLap)
{
    const auto phantom = phantomOf(kVessel);
    constexpr double kStep = 1e-3;
    for (const double time : {0.0, 0.5, 7.3}) {
        const auto before = bloodAt(phantom, time), after = bloodAt(phantom, time + kStep);
        ASSERT_EQ(before.size(), phantom.motion().bloodCount());
        ASSERT_EQ(after.size(), before.size());
        size_t cameBack = 0;
        for (size_t b = 0; b < before.size(); ++b) {
            const double r = (before[b].z - kDepth) / kRadius;
            ASSERT_LT(std::abs(r), 1.0);
            const double moved = after[b].x - before[b].x;
            if (moved < 0) {
                // Through the far end and in again at the start.
                EXPECT_NEAR(moved + kLength, kPeak * (1 - r * r) * kStep, 1e-6) << time << " s, " << b;
                EXPECT_NEAR(std::abs(after[b].z - kDepth), std::abs(before[b].z - kDepth), 1e-6);
                ++cameBack;
                continue;
            }
            EXPECT_NEAR(moved, kPeak * (1 - r * r) * kStep, 1e-6) << time << " s, " << b;
            EXPECT_DOUBLE_EQ(after[b].z, before[b].z) << time << " s, " << b;
            EXPECT_DOUBLE_EQ(after[b].amplitude, before[b].amplitude) << time << " s, " << b;
        }
        EXPECT_LT(cameBack, before.size() / 20);
    }
}

// Blood that has gone round draws an echo of its own, as strong on the whole
// as the blood first drawn and unrelated to it, and its own side of the
// axis; the same board gives the same blood, another seed other blood.
TEST(VesselBloodTest, BloodComingInAgainIsNewBlood)
{
    const auto phantom = phantomOf(kVessel);
    const auto first = bloodAt(phantom, 0);
    constexpr double kLater = 9.55;
    const auto later = bloodAt(phantom, kLater);
    ASSERT_EQ(later.size(), first.size());
    double firstSquares = 0, laterSquares = 0, products = 0;
    size_t lapped = 0, mirrored = 0;
    for (size_t b = 0; b < first.size(); ++b) {
        const double r = (first[b].z - kDepth) / kRadius;
        // Only blood that has gone round at least twice.
        if (kPeak * (1 - r * r) * kLater < 2 * kLength)
            continue;
        ++lapped;
        firstSquares += first[b].amplitude * first[b].amplitude;
        laterSquares += later[b].amplitude * later[b].amplitude;
        products += first[b].amplitude * later[b].amplitude;
        mirrored += (later[b].z - kDepth) * (first[b].z - kDepth) < 0;
    }
    ASSERT_GT(lapped, first.size() * 9 / 10);
    EXPECT_NEAR(laterSquares / firstSquares, 1.0, 0.25);
    EXPECT_LT(std::abs(products) / std::sqrt(firstSquares * laterSquares), 0.2);
    EXPECT_GT(mirrored, lapped * 3 / 10);
    EXPECT_LT(mirrored, lapped * 7 / 10);

    const auto again = bloodAt(phantomOf(kVessel), kLater);
    const auto other = bloodAt(phantomOf("sound 1540\nspeckle 4 2 300\nvessel -10000 40000 10000 40000 2000 250000\n"),
                               kLater);
    size_t same = 0, sameAsOther = 0;
    for (size_t b = 0; b < later.size(); ++b) {
        same += again[b].x == later[b].x && again[b].z == later[b].z && again[b].amplitude == later[b].amplitude;
        sameAsOther += b < other.size() && other[b].amplitude == later[b].amplitude;
    }
    EXPECT_EQ(same, later.size());
    EXPECT_EQ(sameAsOther, 0u);
}

} // namespace
} // namespace vessel_blood_test
