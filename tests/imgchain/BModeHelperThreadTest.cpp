/*
 * Runs two identically configured B-mode roads side by side, one working alone and one sharing its
 * frames with a helper thread, and requires identical raw lines, images and merged displays.
 * Because persistence carries history from frame to frame, both roads must receive the same frames
 * in the same order. The comparison is repeated for each pairing of interpolation and sharpness on
 * convex, linear and phased geometries.
 */
#include "BModeRoadFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

using bmodetest::Road;

namespace {

// The test geometries four times larger on the screen, so that the scan
// conversion is large enough to be shared.
scantest::ScanSetup enlarged(scantest::ScanSetup s)
{
    s.width *= 4;
    s.height *= 4;
    // Pixels four times finer on a screen four times larger cover the same area with 16 times the
    // pixels, so the origin has to grow by four as well.
    s.prms.m_microns = UPoint(s.prms.m_microns.x / 4, s.prms.m_microns.y / 4);
    s.prms.m_origin = UPoint(s.prms.m_origin.x * 4, s.prms.m_origin.y * 4);
    return s;
}

class HelperThreadRoadTest : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(HelperThreadRoadTest, SharingFramesWithAHelperGivesTheSameLinesImagesAndMerges)
{
    const auto [interpolation, sharpness] = GetParam();
    for (const auto& setup : {scantest::convex(), scantest::linear(), scantest::phased()}) {
        Road alone(enlarged(setup)), shared(enlarged(setup));
        for (Road* road : {&alone, &shared}) {
            road->filter.m_bilinearSC = interpolation;
            road->filter.m_sharpenSC = sharpness;
            // With persistence on, an error in one frame's history also shows in later frames,
            // which is why several frames run in sequence.
            road->filter.m_persistence = 2;
            road->configure();
        }
        shared.b.UseHelperThread(true);
        ASSERT_GE(alone.lines(), 32);
        const auto first = alone.speckle(), second = bmodetest::speckleRf(alone.lines(), alone.rfLength() + 8);
        for (const auto* frame : {&first, &second, &first}) {
            ASSERT_TRUE(alone.process(*frame));
            ASSERT_TRUE(shared.process(*frame));
            const std::size_t rawBytes = std::size_t(alone.lines()) * alone.samples();
            ASSERT_TRUE(std::equal(alone.b.GetRawData(), alone.b.GetRawData() + rawBytes, shared.b.GetRawData()));
            const auto image = alone.image();
            ASSERT_EQ(shared.image(), image);
            // The two buffers start with different values, so a pixel that neither merge writes
            // still fails the comparison.
            std::vector<std::int32_t> table(256), mergedAlone(image.size(), -1), mergedShared(image.size(), -2);
            for (int v = 0; v < 256; ++v)
                table[v] = v * 0x010203;
            ASSERT_TRUE(alone.b.MergeToXRGB(mergedAlone.data(), table.data(), nullptr));
            ASSERT_TRUE(shared.b.MergeToXRGB(mergedShared.data(), table.data(), nullptr));
            ASSERT_EQ(mergedShared, mergedAlone);
            // More pixels than the least a helper is given a share of.
            ASSERT_GT(std::count_if(image.begin(), image.end(), [](std::uint8_t v) { return v != 0; }), 65536);
        }
        // Turning the helper off in mid-stream must keep the persistence history, otherwise this
        // fourth frame would differ.
        shared.b.UseHelperThread(false);
        ASSERT_TRUE(alone.process(first));
        ASSERT_TRUE(shared.process(first));
        EXPECT_EQ(shared.image(), alone.image());
    }
}

INSTANTIATE_TEST_SUITE_P(InterpolationAndSharpness, HelperThreadRoadTest,
                         testing::Combine(testing::Values(0, 1, 2), testing::Values(0, 1, 2)));

} // namespace
