/*
 * Checks the follicle trace engine at two depths. Whole traces load an image, set a seed and ask
 * for a boundary, by the fuzzy method or the generic path. Single stages go through the probe:
 * growing fills a binary image, labelling splits that into regions around the working seed, and
 * the descriptors measure one region. The image mask is static and outlives an engine, so the
 * fixture clears it before and after each test.
 */
#include "FollicleEngineProbe.h"

#include "MeasurementScratch.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using Probe = FollicleEngineProbe;

class FollicleRegionGrowTest : public ::testing::Test {
protected:
    FollicleRegionGrowTest()
    {
        std::filesystem::create_directories(scratch.folder.path() / "lut");
        kvzPath::setPath(kvzPath::AutoFollicleLUT, (scratch.folder.path() / "lut").wstring());
        CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0);
    }
    ~FollicleRegionGrowTest() override { CAutoTraceComputeEngine::SetImageMask(nullptr, 0, 0); }

    // A dark disc (20) of radius 12 at (32, 24) on a bright ground (200), 64 x 48.
    void loadDisc()
    {
        image.assign(64 * 48, 200);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::hypot(x - 32, y - 24) <= 12)
                    image[std::size_t(y) * 64 + x] = 20;
        engine.ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 64, 48});
    }

    MeasurementScratch scratch;
    std::vector<unsigned char> image;
    CAutoTraceComputeEngineFollicle engine;
    // Declared after the engine, because members are initialised in this order and the probe is
    // built from it.
    Probe probe{engine};
    CAutoTraceComputeEngineFollicle::FuzzyConnectedMap map;
};

// A zero in the mask at the seed stops the trace. The result is then three points set around the
// seed, for (40, 30) at the offsets (-1, -1), (0, 1) and (1, 1), and the map holds no thresholds.
TEST_F(FollicleRegionGrowTest, MaskedOutSeedGivesTheFallback)
{
    loadDisc();
    std::vector<unsigned char> mask(64 * 48, 255);
    mask[30 * 64 + 40] = 0;
    CAutoTraceComputeEngine::SetImageMask(mask.data(), 64, 48);
    engine.ResetSeed(UPoint(40, 30), 0, 0);
    std::vector<UPoint> boundary;
    const auto lines = LogLineCapture::during([&] { engine.CalcOutputBoundaryFuzzyMethod(boundary, map); });
    EXPECT_EQ(boundary, (std::vector<UPoint>{UPoint(39, 29), UPoint(40, 31), UPoint(41, 31)}));
    EXPECT_EQ(linesWith(lines, L"CalcOutputBoundary FAIL - seed is out of bound...").size(), 1u);
    EXPECT_TRUE(map.thresholds.empty());
}

TEST_F(FollicleRegionGrowTest, WithoutAMaskTheWholeImageCountsAsScanned)
{
    loadDisc();
    engine.ResetSeed(UPoint(32, 24), 0, 0);
    std::vector<UPoint> boundary;
    engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
    // More than three points tells a real trace from the three-point fallback.
    EXPECT_GT(boundary.size(), 3u);
    EXPECT_FALSE(map.thresholds.empty());
    // The sides match 48 / 4 = 12 and 64 / 4 = 16, so the map's width goes with the image's height
    // here.
    EXPECT_EQ(map.width, 12);
    EXPECT_EQ(map.height, 16);
    EXPECT_EQ(map.map.size(), 12 * 16);

    // Seeds at the image's corner: the seed window is clipped, no read outside.
    for (const UPoint& seed : {UPoint(0, 0), UPoint(63, 47), UPoint(1, 46)}) {
        engine.ResetSeed(seed, 0, 0);
        // Emptied so that the count below cannot come from the previous seed. Three points are
        // enough, since the fallback is an acceptable answer at a corner.
        boundary.clear();
        engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
        EXPECT_GE(boundary.size(), 3u) << seed.x;
    }
}

TEST_F(FollicleRegionGrowTest, DummyTraceIsACircleAroundTheSeed)
{
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"UseDummyTrace", 1);
    loadDisc();
    engine.ResetSeed(UPoint(30, 25), 0, 0);
    std::vector<UPoint> boundary;
    engine.CalcOutputBoundaryFuzzyMethod(boundary, map);
    ASSERT_EQ(boundary.size(), 180u);
    // The radius is not fixed, so it is read from the first point, which is taken to lie level
    // with the seed on its right.
    const double radius = boundary[0].x - 30;
    EXPECT_GE(radius, 20);
    EXPECT_LE(radius, 29);
    // Whole-pixel coordinates are off by less than 1 each way, so a point strays less than
    // sqrt(2), about 1.41, from the circle.
    for (const UPoint& p : boundary)
        EXPECT_NEAR(std::hypot(p.x - 30, p.y - 25), radius, 1.5);
    EXPECT_EQ(map.thresholds, std::vector<double>(3, 0.0));
}

TEST_F(FollicleRegionGrowTest, SeedBlockAloneAndItsEllipse)
{
    engine.ResetInputImg(std::vector<unsigned char>(40 * 30, 0).data(), Gdiplus::Rect{0, 0, 40, 30});
    std::vector<int> values(40 * 30, 200);
    for (int y = 9; y <= 11; ++y)
        for (int x = 19; x <= 21; ++x)
            values[std::size_t(y) * 40 + x] = 0;
    std::vector<uint8_t> bw;
    // The return value is the number of pixels set: the 3 x 3 zero block around the seed, with no
    // growth into the 200s.
    EXPECT_EQ(probe.bwGrow(values, bw, 40, 30, UPoint(20, 10)), 9);
    // Labelling searches around the working seed, which bwGrow's own seed argument is not relied
    // on to set.
    probe.workSeed() = UPoint(20, 10);
    probe.label(bw, 40, 30);
    ASSERT_EQ(probe.numLabels(), 1);
    const Probe::Descriptor d = probe.props(2);
    // 2 * sqrt(3), about 3.46, is 4 * sqrt(3 / 4), where 3 / 4 is the variance 2 / 3 of the
    // offsets -1, 0, 1 plus 1 / 12 for the extent of a pixel.
    EXPECT_NEAR(d.majorAxisLength, 2 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(d.minorAxisLength, 2 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(d.eccentricity, 0.0, 1e-6);
    EXPECT_EQ(d.orientation, 0.0);
    EXPECT_EQ(d.centroidX, 20);
    EXPECT_EQ(d.centroidY, 10);

    // One pixel more at the right: the centroid rounds to the block centre.
    probe.regions()[0].emplace_back(22, 10);
    // The mean is now (9 * 20 + 22) / 10 = 20.2. The descriptor is worked out from the region's
    // current pixel list, so no new labelling is needed.
    EXPECT_EQ(probe.props(2).centroidX, 20);

    // A seed block on the corner is clipped to the image.
    EXPECT_GT(probe.bwGrow(std::vector<int>(40 * 30, 0), bw, 40, 30, UPoint(0, 0)), 4);
    // Clipping leaves four of the nine block pixels, so the count above 4 shows that the region
    // also grew beyond its block.
    EXPECT_EQ(bw[0], 1);
}

TEST_F(FollicleRegionGrowTest, LabelsFollowTheWindowScanAndAnEmptyMapEnds)
{
    std::vector<uint8_t> bw(30 * 20, 0);
    for (int y = 8; y <= 12; ++y) {
        bw[std::size_t(y) * 30 + 13] = 1;  // left blob, met first (columns outer)
        bw[std::size_t(y) * 30 + 17] = 1;
    }
    probe.workSeed() = UPoint(15, 10);
    probe.label(bw, 30, 20);
    ASSERT_EQ(probe.numLabels(), 2);
    // Labels start at 2, and label n belongs to regions()[n - 2].
    EXPECT_EQ(probe.labels()[10 * 30 + 13], 2);
    EXPECT_EQ(probe.labels()[10 * 30 + 17], 3);
    EXPECT_EQ(probe.regions()[0].size(), 5u);

    // A map without set pixels must also drop the two regions of the previous call.
    probe.label(std::vector<uint8_t>(30 * 20, 0), 30, 20);
    EXPECT_EQ(probe.numLabels(), 0);
    EXPECT_TRUE(probe.regions().empty());
}

// With a current size of 1000, a previous 995 counts as stable and gives 1 + 5 / 10 = 1.5, while
// 990 is already too far off and gives 1. A setting of 0 tenths gives 1 even when the size has not
// changed.
TEST_F(FollicleRegionGrowTest, RegionOfInterestGrowsOnlyWhenItsSizeIsStable)
{
    probe.roiEnlargeTenths(5);
    probe.prevRoiSize(995);
    EXPECT_DOUBLE_EQ(probe.enlargement(1000), 1.5);
    probe.prevRoiSize(990);
    EXPECT_DOUBLE_EQ(probe.enlargement(1000), 1.0);
    probe.roiEnlargeTenths(0);
    probe.prevRoiSize(1000);
    EXPECT_DOUBLE_EQ(probe.enlargement(1000), 1.0);
}

TEST_F(FollicleRegionGrowTest, FilledEllipseGivesItsAxesAndOrientation)
{
    std::vector<uint8_t> bw(160 * 120, 0);
    const double turn = 30 * std::numbers::pi / 180;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // Image rows run downwards, so y is negated to make a positive angle turn
            // anticlockwise as seen on the screen.
            const double dx = x - 80, up = -(y - 60);
            const double u = dx * std::cos(turn) + up * std::sin(turn), v = -dx * std::sin(turn) + up * std::cos(turn);
            // The half axes are 30 and 15, so the descriptor, which gives full lengths, should
            // report 60 and 30. The tolerances allow 2 percent for the pixel steps.
            if (u * u / 900 + v * v / 225 <= 1)
                bw[std::size_t(y) * 160 + x] = 1;
        }
    probe.workSeed() = UPoint(80, 60);
    probe.label(bw, 160, 120);
    const Probe::Descriptor d = probe.props(2);
    EXPECT_NEAR(d.majorAxisLength, 60, 1.2);
    EXPECT_NEAR(d.minorAxisLength, 30, 0.6);
    EXPECT_NEAR(d.orientation, 30, 1);
    EXPECT_EQ(d.centroidX, 80);
    EXPECT_EQ(d.centroidY, 60);
}

TEST_F(FollicleRegionGrowTest, GenericPathTracesADiscAroundItsCentroid)
{
    image.assign(160 * 120, 200);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (std::hypot(x - 80, y - 60) <= 30)
                image[std::size_t(y) * 160 + x] = 20;
    engine.ResetInputImg(image.data(), Gdiplus::Rect{0, 0, 160, 120});
    // The seed lies off the centre by 5 pixels each way, yet the distances below are taken from
    // the disc's centre.
    engine.ResetSeed(UPoint(85, 55), 0, 0);
    std::vector<UPoint> boundary;
    engine.CalcOutputBoundary(boundary);
    ASSERT_GT(boundary.size(), 3u);
    // The two-scale edge lies a few pixels out of the dark side (34.7 here).
    double sum = 0;
    for (const UPoint& p : boundary)
        sum += std::hypot(p.x - 80, p.y - 60);
    EXPECT_NEAR(sum / double(boundary.size()), 33, 3);
    for (const UPoint& p : boundary)
        EXPECT_NEAR(std::hypot(p.x - 80, p.y - 60), 33, 8) << p.x << " " << p.y;
}

} // namespace
