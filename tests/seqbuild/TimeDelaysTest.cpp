/*
 * Checks the firing delays that TimeDelays computes for an aperture of twice the half aperture, on
 * linear and convex probes. Delays are counted in fine ticks, ratio to a clock, and are moved up
 * by whole blocks of 512 ticks so that none stays negative. minDelay reports that shift and
 * maxDelay the block-rounded maximum before it, both divided by the ratio. Each test calls compute
 * and then reads the three results, which stay in the object until the next successful call.
 */
#include "FocusRecord.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/TimeDelays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

namespace {

using Delays = std::vector<int32_t>;

// Half aperture 4 gives eight delays. The shift of -512 ticks at ratio 2 reads as a minDelay of
// -256, and the largest raw delay, 0, stays 0.
TEST(TimeDelaysTest, LinearApertureIsFocusedAndShiftedByWholeBlocks)
{
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    ASSERT_TRUE(td.compute(0.0, 10000, 0, 4, 1540, 2));
    // Before the shift: -2 -1 0 0 0 -1 -2 -4; the minimum -4 rounds to -512.
    EXPECT_EQ(td.delays(), (Delays{510, 511, 512, 512, 512, 511, 510, 508}));
    EXPECT_EQ(td.minDelay(), -256);
    EXPECT_EQ(td.maxDelay(), 0);
}

TEST(TimeDelaysTest, SteeringRaisesTheDelaysTowardsTheFirstElement)
{
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    ASSERT_TRUE(td.compute(0.0, 10000, 10000, 4, 1540, 2));
    // The delays before the shift. The minimum -14 again rounds to -512, while the maximum 6 lies
    // below one full block and so reads 0.
    const Delays raw{6, 5, 2, 0, -3, -6, -10, -14};
    Delays expected;
    for (int32_t d : raw)
        expected.push_back(d + 512);
    EXPECT_EQ(td.delays(), expected);
    EXPECT_EQ(td.minDelay(), -256);
    EXPECT_EQ(td.maxDelay(), 0);
}

TEST(TimeDelaysTest, CustomAndFlatDelaysSkipTheGeometry)
{
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    // Four custom delays are returned as they are, though half aperture 4 would give eight. No
    // shift is applied to the -5, and both limits read 0.
    const Delays custom{-5, 3, 900, 0};
    ASSERT_TRUE(td.compute(0.3, 10000, 5000, 4, 1540, 2, &custom));
    EXPECT_EQ(td.delays(), custom);
    EXPECT_EQ(td.minDelay(), 0);
    EXPECT_EQ(td.maxDelay(), 0);

    const Delays empty;
    // An empty custom list does not stand for the result here: with the last argument set, the
    // answer is 2 * 16 zeros.
    ASSERT_TRUE(td.compute(0.0, 10000, 0, 16, 1540, 2, &empty, 1));
    EXPECT_EQ(td.delays(), Delays(32, 0));
    EXPECT_EQ(td.minDelay(), 0);
    EXPECT_EQ(td.maxDelay(), 0);
}

TEST(TimeDelaysTest, MaximumIsRoundedDownToABlockAndScaledToTheClock)
{
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    // A deep steer over a wide aperture: the first element's delay before
    // the shift lies between 512 and 1023, so the maximum reads 512 / 2.
    ASSERT_TRUE(td.compute(0.0, 100000, 45000, 64, 1540, 2));
    // Undoes the shift: minDelay is negative and in clocks, so times the ratio 2 it gives the
    // ticks to take off again.
    const int32_t rawMax = td.delays().front() + td.minDelay() * 2;
    ASSERT_GE(rawMax, 512);
    ASSERT_LT(rawMax, 1024);
    EXPECT_EQ(td.maxDelay(), 256);
}

TEST(TimeDelaysTest, NothingIsComputedWithoutAProbeOrAperture)
{
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    ASSERT_TRUE(td.compute(0.0, 10000, 0, 4, 1540, 2));
    const Delays before = td.delays();
    // A half aperture of 0 is refused before anything is overwritten, so the delays and the
    // minimum of the earlier call remain readable.
    EXPECT_FALSE(td.compute(0.0, 20000, 0, 0, 1540, 2));
    EXPECT_EQ(td.delays(), before);
    EXPECT_EQ(td.minDelay(), -256);

    TimeDelays none(nullptr);
    EXPECT_FALSE(none.compute(0.0, 10000, 0, 4, 1540, 2));
    EXPECT_TRUE(none.delays().empty());
    EXPECT_EQ(none.minDelay(), 0);
}

TEST(TimeDelaysTest, ConvexApertureMatchesThePathDifferenceOnTheArc)
{
    const KvzProbe probe = makeProbe(0, 128, 400, 40000);
    const double frac = 0.25;
    const int h = 8, focus = 30000, angle = -7000, ratio = 2;
    TimeDelays td(&probe);
    ASSERT_TRUE(td.compute(frac, focus, angle, h, 1540, ratio));

    // The elements sit on a circle of the probe's radius whose apex is the
    // beam centre; the focus lies along the steered ray from the apex.
    const double R = probe.m_radius;
    const std::complex<double> apex(0.0, 0.0);
    // Angles are in thousandths of a degree and focus is the depth, not the length of the ray. For
    // -7000 the target lies at about x = 3684, y = 30000.
    const std::complex<double> target(std::tan(-angle * M_PI / 180000.0) * focus, focus);
    // Micrometres of path to ticks: 2 * 40e6 ticks per second over 1540e6 um per second is about
    // 0.052, or one tick for some 19 um.
    const double ticksPerUm = ratio * 40e6 / 1540e6;
    std::vector<long> raw;
    for (int i = 0; i < 2 * h; ++i) {
        // The beam centre lies at index h - 1 + frac = 7.25, so element 7 sits a quarter pitch
        // before the apex and element 8 three quarters after it. Dividing by R turns the distance
        // along the arc into radians.
        const double arc = (i - (h - 1 + frac)) * probe.m_pitch / R;
        // The circle's centre lies R behind the apex; turn the apex about it.
        const std::complex<double> centre(0.0, -R);
        const std::complex<double> pos = centre + (apex - centre) * std::polar(1.0, -arc);
        const double diff = std::abs(target - apex) - std::abs(target - pos);
        raw.push_back(std::lround(diff * ticksPerUm));
    }
    // Starting at 0 means that delays which are all positive get no shift.
    long lo = 0;
    for (long d : raw)
        lo = std::min(lo, d);
    // Rounds away from zero to a multiple of 512: 0 stays 0, -4 and -512 give -512, and -513 gives
    // -1024.
    const long shift = -((-lo + 511) / 512) * 512;
    ASSERT_EQ(td.delays().size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_EQ(td.delays()[i], raw[i] - shift) << "element " << i;
    EXPECT_EQ(td.minDelay(), shift / ratio);
    // The outer elements are farther from the focus, so they fire first.
    EXPECT_GT(td.delays()[7], td.delays()[0]);
}

TEST(TimeDelaysTest, ReadBackFileGetsTheParametersAndDelays)
{
    ScratchFolder scratch;
    const std::string path = (scratch.path() / "delays.txt").string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    const KvzProbe probe = linearProbe();
    TimeDelays td(&probe);
    // The file is a static setting shared by all TimeDelays objects. It has to be cleared before
    // fclose, or later computations would write to a closed file.
    TimeDelays::setReadBackFile(file);
    ASSERT_TRUE(td.compute(0.5, 10000, 0, 2, 1540, 2));
    TimeDelays::setReadBackFile(nullptr);
    // Runs with the file cleared, so its delays must not show up in the text.
    ASSERT_TRUE(td.compute(0.0, 10000, 0, 4, 1540, 2));
    std::fclose(file);

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected = "el:0.500000 dist:10000 ang:0 apt:4 osr:2\n";
    TimeDelays again(&probe);
    again.compute(0.5, 10000, 0, 2, 1540, 2);
    // A second object repeats the same computation to supply the expected delays. Each is followed
    // by a space, the last one too.
    for (int32_t d : again.delays())
        expected += std::to_string(d) + " ";
    expected += "\n";
    EXPECT_EQ(text.str(), expected);
}

} // namespace
