/*
 * Tests the follicle tracing engine stage by stage and through its public entry points, on small
 * synthetic images whose right answer is known. The fixture redirects the engine's lookup and dump
 * folders to a scratch directory and pairs the engine with a probe that reads and writes its
 * members. Many tests skip the earlier stages: they load an image for its size, put hand-made data
 * into the probe's references, run one stage and inspect what it left. The derived fixtures
 * prepare edge images and tracker candidates in this way. Log lines serve as evidence where a
 * stage leaves no other trace.
 */
#include "FollicleEngineProbe.h"

#include "MeasurementScratch.h"
#include "Measurements/CFuzzyRegionGrow.h"
#include "Measurements/FollicleImageKernels.h"
#include "adaptfilt/ASRFilter.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>

namespace {

using Probe = FollicleEngineProbe;

// A profile, a lookup folder and a dump folder of the test's own.
class FollicleEngineTest : public ::testing::Test {
protected:
    FollicleEngineTest()
    {
        // This runs after the engine member is built, so a parameter file written by a test takes
        // effect only once ResetAlgorithmParam() is called. Spelling out the first pair's type
        // lets the second be a plain braced list.
        for (const auto& [id, name] : {std::pair{kvzPath::AutoFollicleLUT, "lut"}, {kvzPath::Dump, "dump"}}) {
            std::filesystem::create_directories(scratch.folder.path() / name);
            kvzPath::setPath(id, (scratch.folder.path() / name).wstring());
        }
    }
    void paramFile(const std::string& text) const
    {
        std::ofstream(scratch.folder.path() / "lut" / "AFAlgoParam.txt") << text;
    }
    std::filesystem::path dump(const std::string& name) const { return scratch.folder.path() / "dump" / name; }
    void load(const std::vector<unsigned char>& image, int w, int h)
    {
        engine.ResetInputImg(image.data(), Gdiplus::Rect{0, 0, w, h});
    }

    MeasurementScratch scratch;
    // Declared before the probe, which binds a reference to it, and after the scratch folder,
    // which is therefore destroyed last.
    CAutoTraceComputeEngineFollicle engine;
    Probe probe{engine};
};

std::vector<unsigned char> uniform(int w, int h, unsigned char value)
{
    return std::vector<unsigned char>(std::size_t(w) * h, value);
}

// A dark disc (20) of the radius around (cx, cy) on a bright ground (200).
std::vector<unsigned char> disc(int w, int h, int cx, int cy, double radius)
{
    std::vector<unsigned char> image(std::size_t(w) * h, 200);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - cx, y - cy) <= radius)
                image[std::size_t(y) * w + x] = 20;
    return image;
}

// Covers a full file, a short one, one with a bad value and none at all. The first line feeds the
// coarse filter; the second is split, two values for process noise and two for measurement noise.
TEST_F(FollicleEngineTest, ParametersComeFromTheFileOrTheirDefaults)
{
    EXPECT_EQ(probe.coarseParams(), (std::array<int, 5>{10, 10, 5, 10, 80}));
    EXPECT_EQ(probe.detailParams(), (std::array<int, 5>{80, 0, 8, 57, 1}));
    EXPECT_EQ(probe.processNoise(), (std::array<int, 2>{10, 10}));
    EXPECT_EQ(probe.measurementNoise(), (std::array<int, 2>{100, 100}));
    EXPECT_DOUBLE_EQ(probe.growthStop(), 0.01);
    EXPECT_EQ(probe.growTolerance(), 15);
    EXPECT_EQ(probe.candidatesPerRayValue(), 1);
    EXPECT_EQ(probe.overallLevel(), -1);
    // 2 pi / 512, one step of a full turn of 512 rays.
    EXPECT_DOUBLE_EQ(probe.angleStep(), 0.01227184630308513);
    EXPECT_EQ(engine.getEngineType(), CAutoTraceComputeEngine::eFollicleEngine);

    paramFile("1 2 3 4 5\n6 7 8 9\n0.2 1e-07\n1 2 3 4\n3\n2 0.5\n0.7 0.9\n0.2 0.003\n");
    const auto lines = LogLineCapture::during([&] { engine.ResetAlgorithmParam(); });
    EXPECT_EQ(probe.coarseParams(), (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(probe.processNoise(), (std::array<int, 2>{6, 7}));
    EXPECT_EQ(probe.measurementNoise(), (std::array<int, 2>{8, 9}));
    EXPECT_EQ(linesWith(lines, L"m_afcThresh 0.200000").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"m_kEdge 0.003000").size(), 1u);

    paramFile("1 2 3 4 5\n");
    engine.ResetAlgorithmParam();
    EXPECT_EQ(probe.coarseParams(), (std::array<int, 5>{1, 2, 3, 4, 5}));
    // The file before this one had set 6 and 7. Getting 10 and 10 shows that a reset returns to
    // the defaults before reading, so a missing line does not keep old values.
    EXPECT_EQ(probe.processNoise(), (std::array<int, 2>{10, 10}));

    // A value out of range keeps its default, the rest of the line counts.
    paramFile("1 2 3 4 5\n-5 7 8 9\n");
    const auto warned = LogLineCapture::during([&] { engine.ResetAlgorithmParam(); });
    EXPECT_EQ(probe.processNoise(), (std::array<int, 2>{10, 7}));
    EXPECT_EQ(probe.measurementNoise(), (std::array<int, 2>{8, 9}));
    // Both the line and the value are counted from 1 in the warning.
    EXPECT_EQ(linesWith(warned, L"AFAlgoParam.txt line 2 value 1").size(), 1u);

    std::filesystem::remove(scratch.folder.path() / "lut" / "AFAlgoParam.txt");
    engine.ResetAlgorithmParam();
    EXPECT_EQ(probe.coarseParams(), (std::array<int, 5>{10, 10, 5, 10, 80}));
}

TEST_F(FollicleEngineTest, OverallLevelWrapsRoundTheThresholdsAndANewSeedResetsIt)
{
    EXPECT_EQ(engine.SetOverallLevel(3), 3);
    EXPECT_EQ(probe.overallLevel(), -1);  // no thresholds: nothing to choose
    probe.thresholds() = {0.1, 0.2, 0.3, 0.4, 0.5};
    // The return value is the level asked for, while the stored level is wrapped into the five
    // thresholds: 7 becomes 7 - 5 = 2. A level of -1 is stored as it is and stands for no choice.
    EXPECT_EQ(engine.SetOverallLevel(7), 7);
    EXPECT_EQ(probe.overallLevel(), 2);
    engine.SetOverallLevel(-1);
    EXPECT_EQ(probe.overallLevel(), -1);
    engine.SetOverallLevel(4);
    engine.ResetSeed(UPoint(3, 4), 0, 0);
    EXPECT_EQ(probe.overallLevel(), -1);
}

TEST_F(FollicleEngineTest, GenericPathWithoutAnImageOrACandidate)
{
    std::vector<UPoint> boundary{UPoint(1, 1)};
    // Without an image the call still empties the caller's boundary, so no stale point survives.
    engine.CalcOutputBoundary(boundary);
    EXPECT_TRUE(boundary.empty());
    EXPECT_EQ(engine.GetCoarseImg(), nullptr);

    // A uniform image rises nowhere: no edge, no candidate.
    load(uniform(60, 50, 90), 60, 50);
    engine.ResetSeed(UPoint(30, 20), 0, 0);
    std::vector<std::wstring> lines = LogLineCapture::during([&] { engine.CalcOutputBoundary(boundary); });
    // The fallback is a small triangle around the seed (30,20), so the caller gets a drawable
    // outline although the trace failed.
    EXPECT_EQ(boundary, (std::vector<UPoint>{UPoint(29, 19), UPoint(30, 21), UPoint(31, 21)}));
    EXPECT_EQ(linesWith(lines, L"CalcOutputBoundary FAIL Step 4 - Find boundary...").size(), 1u);
    // The coarse image is prepared before the step that fails, so it exists even now.
    EXPECT_NE(engine.GetCoarseImg(), nullptr);
}

// The result tells whether work was done, not whether the call succeeded. An argument of 54
// selects type 0 and 55 type 2; the image is prepared again when the type changes or a new image
// is loaded, and otherwise the call returns false.
TEST_F(FollicleEngineTest, PostFilterTypeFollowsTheSeedSumAndIsPreparedOncePerImage)
{
    const std::vector<unsigned char> image = disc(64, 48, 32, 24, 10);
    load(image, 64, 48);
    EXPECT_TRUE(engine.PostProcessInputImage(54));
    EXPECT_EQ(probe.postFiltType(), 0);
    EXPECT_FALSE(engine.PostProcessInputImage(54));
    EXPECT_TRUE(engine.PostProcessInputImage(55));
    EXPECT_EQ(probe.postFiltType(), 2);
    EXPECT_FALSE(engine.PostProcessInputImage(55));
    load(image, 64, 48);
    EXPECT_TRUE(engine.PostProcessInputImage(55));
}

TEST_F(FollicleEngineTest, KernelsAreTheSharedOnes)
{
    // A fixed seed keeps the image, and with it the comparison, the same on each run.
    std::mt19937 random(5);
    Eigen::MatrixXd image(12, 9);
    for (Eigen::Index i = 0; i < image.size(); ++i)
        image.data()[i] = double(random() % 256);
    const Eigen::MatrixXd kernel = FollicleImageKernels::gaussianKernel();
    const Eigen::MatrixXd ours = CAutoTraceComputeEngineFollicle::conv2d(image, kernel);
    EXPECT_EQ(ours, CFuzzyRegionGrow::conv2d(image, kernel));
    EXPECT_EQ(CAutoTraceComputeEngineFollicle::GausissainFilt(image), ours);
    // Three rows at the top and three at the bottom stay zero; the check at (4,4) makes sure that
    // the result is not zero throughout.
    for (Eigen::Index j = 0; j < 9; ++j)
        for (const Eigen::Index i : {0, 1, 2, 9, 10, 11})
            EXPECT_EQ(ours(i, j), 0.0);
    EXPECT_NE(ours(4, 4), 0.0);

    // 4 x 3 by 2: the leftover bottom row is a row of its own.
    const unsigned char pixels[12] = {1, 2, 5, 7, 2, 2, 5, 9, 10, 20, 30, 41};
    std::vector<int> out;
    int w = 0, h = 0;
    // Blocks are averaged and truncated: (1+2+2+2)/4 = 1.75 gives 1 and (5+7+5+9)/4 = 6.5 gives 6.
    // The bottom row averages only its own pixels, (10+20)/2 = 15 and (30+41)/2 = 35.5, which
    // gives 35.
    probe.decimate(2, pixels, 4, 3, out, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(out, (std::vector<int>{1, 6, 15, 35}));
}

TEST_F(FollicleEngineTest, CoarseAndDetailImagesAreTheSpeckleFilterWithTheirSettings)
{
    std::mt19937 random(9);
    std::vector<unsigned char> image(96 * 80);
    for (unsigned char& p : image)
        p = static_cast<unsigned char>(random() % 200 + 20);
    load(image, 96, 80);
    probe.postProcess();
    ASRFilter filter;
    std::vector<unsigned char> coarse(image.size()), detail(image.size());
    // The five numbers after the image size are the default coarse settings, and the second call
    // passes the default detail settings in the same place. The remaining arguments are equal in
    // both calls, so changing a default breaks this test along with the parameter test.
    filter.applyFilter(image.data(), coarse.data(), 96, 80, 10, 10, 5, 10, 80, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3,
                       7, 1, 1, 1);
    filter.applyFilter(image.data(), detail.data(), 96, 80, 80, 0, 8, 57, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 3, 7,
                       1, 1, 1);
    EXPECT_TRUE(ASRFilter::isEnabled());
    EXPECT_EQ(probe.coarse(), coarse);
    EXPECT_EQ(probe.detail(), detail);
    // Guards against an engine that fills both images from one set of settings.
    EXPECT_NE(coarse, detail);
}

// The box around the seed grows until it leaves the dark area. A flat image has no such edge and
// gives radius 0 with its own grey level as threshold; a disc of radius 12 gives back 12. A
// threshold of -1 in the table means that the value is not checked.
TEST_F(FollicleEngineTest, DarkAreaThresholdAndRadiusFromGrowingBoxes)
{
    struct Case {
        std::vector<unsigned char> image;
        UPoint seed;
        int radius;
        int threshold;
    };
    const std::vector<Case> cases{
        {uniform(60, 60, 77), UPoint(30, 30), 0, 77},
        {disc(60, 60, 1, 30, 8), UPoint(1, 30), 0, 20},  // one pixel from the border: no ring
        {disc(80, 80, 40, 40, 12), UPoint(40, 40), 12, -1},
    };
    for (const Case& c : cases) {
        // The images are square, so the side is the root of the pixel count.
        load(c.image, int(std::sqrt(c.image.size())), int(std::sqrt(c.image.size())));
        // Replaces the coarse image by the raw one, so that no speckle filtering shifts the
        // expected radius or threshold.
        probe.coarse() = c.image;
        int threshold = 0, radius = 0;
        probe.estiROIThresh(c.seed, threshold, radius);
        EXPECT_EQ(radius, c.radius) << c.seed.x;
        if (c.threshold >= 0) {
            EXPECT_EQ(threshold, c.threshold) << c.seed.x;
        }
    }
}

TEST_F(FollicleEngineTest, RayLayoutsFromEllipsesAndRanges)
{
    load(uniform(100, 80, 0), 100, 80);
    Probe::Descriptor d;
    d.minorAxisLength = 4;
    d.majorAxisLength = 6;
    d.centroidX = 10;
    d.centroidY = 20;
    probe.ellipse2(d, 2);
    ASSERT_EQ(probe.radii().size(), 512u);
    // The axis lengths are full lengths: 6 / 2 at scale 2 gives the largest radius, 6. The minor
    // axis would give 4, but no ray comes out shorter than 5.
    EXPECT_EQ(*std::min_element(probe.radii().begin(), probe.radii().end()), 5);
    EXPECT_EQ(*std::max_element(probe.radii().begin(), probe.radii().end()), 6);
    EXPECT_EQ(probe.workSeed(), UPoint(20, 40));

    // Emptied so that the counts and radii below can only stem from the next call.
    probe.radii().clear();
    probe.angles().clear();
    d.minorAxisLength = d.majorAxisLength = 30;
    probe.ellipse2(d, 1);
    ASSERT_EQ(probe.radii().size(), 512u);
    EXPECT_TRUE(std::all_of(probe.radii().begin(), probe.radii().end(), [](int r) { return r == 15; }));

    std::vector<int> radii;
    std::vector<double> angles;
    // Radii run from 3 to 160, twice the smaller side of 80, which makes 158 of them. In the
    // second call 4 times 300 would be 1200, but the last radius is held at 350. The angles start
    // at 0.01, not at 0.
    engine.GenerateEllipseCoordinates3(2, radii, angles, 100, 80);
    EXPECT_EQ(radii.front(), 3);
    EXPECT_EQ(radii.back(), 160);
    EXPECT_EQ(radii.size(), 158u);
    ASSERT_EQ(angles.size(), 512u);
    EXPECT_DOUBLE_EQ(angles.front(), 0.01);
    engine.GenerateEllipseCoordinates3(4, radii, angles, 300, 300);
    EXPECT_EQ(radii.back(), 350);

    // An eccentricity of 0.9 still takes the margin 10.
    d.minorAxisLength = 20;
    d.majorAxisLength = 40;
    // The margin follows the eccentricity field alone, which is set here without regard to the
    // axes. Index 128 is a quarter of the 512 rays and so points along the minor axis: 20 / 2 plus
    // the margin of 10 or 20.
    for (const auto& [eccentricity, margin] : {std::pair{0.9, 10}, {0.95, 20}}) {
        d.eccentricity = eccentricity;
        probe.radii().clear();
        probe.angles().clear();
        probe.ellipse(d, 30);
        EXPECT_EQ(probe.radii()[0], 20 + margin) << eccentricity;    // the major semi-axis
        EXPECT_EQ(probe.radii()[128], 10 + margin) << eccentricity;  // the minor one
    }
}

// Edge images and candidates on a prepared engine.
class FollicleEdgeTest : public FollicleEngineTest {
protected:
    // A w x h edge image with the given rings around (cx, cy): radius and strength.
    void rings(int w, int h, int cx, int cy, const std::vector<std::pair<int, int>>& values)
    {
        // The load gives the engine an image of the right size; the edge image is then written by
        // hand, which leaves the edge detection out of the test.
        load(uniform(w, h, 0), w, h);
        probe.edgeImage().assign(std::size_t(w) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (const auto& [radius, strength] : values)
                    if (std::abs(std::hypot(x - cx, y - cy) - radius) < 0.75)
                        probe.edgeImage()[std::size_t(y) * w + x] = uint8_t(strength);
        std::vector<int> r;
        std::vector<double> a;
        // Called for its effect on the engine, whose own ray lists it fills as well; extraction
        // fails without them. The local copies are dropped.
        engine.GenerateEllipseCoordinates3(1, r, a, 60, 60);
    }
};

// A failing stage must also leave the edge image alone, which the filler value 9 shows.
TEST_F(FollicleEdgeTest, EmptyRayListsFailEveryStage)
{
    load(uniform(40, 40, 50), 40, 40);
    probe.edgeImage().assign(1600, 9);
    EXPECT_FALSE(probe.edges(10, 0.0));
    EXPECT_FALSE(engine.GenerateEdgeStrengthmap(probe.edgeImage().data(), 40, 40, UPoint(20, 20)));
    EXPECT_FALSE(engine.ExtractEdgeCandidates(UPoint(20, 20), 40, 40, 1.0));
    EXPECT_EQ(probe.edgeImage(), std::vector<uint8_t>(1600, 9));
}

TEST_F(FollicleEdgeTest, UniformImageGivesAnAllZeroEdgeMap)
{
    load(uniform(80, 80, 120), 80, 80);
    probe.coarse().assign(6400, 120);
    probe.detail().assign(6400, 120);
    probe.workSeed() = UPoint(40, 40);
    // 512 rays of radius 20 with evenly spaced angles stand in for the layout stage; both lists
    // need the same length.
    probe.radii().assign(512, 20);
    probe.angles().clear();
    for (int n = 0; n < 512; ++n)
        probe.angles().push_back(n * probe.angleStep());
    ASSERT_TRUE(probe.edges(40, 0.3));
    EXPECT_EQ(probe.edgeImage(), std::vector<uint8_t>(6400, 0));
}

// Rings at 10 and 20 share the top strength of 200 and the weaker one at 15 has 100, so a later
// equal edge has to replace an earlier one for 20 to win.
TEST_F(FollicleEdgeTest, CandidatesTakeTheOuterOfEqualEdgesAndAreSortedByAngle)
{
    rings(60, 60, 30, 30, {{10, 200}, {20, 200}, {15, 100}});
    // Visit the rays in reverse: the candidates still come out by angle.
    std::reverse(probe.angles().begin(), probe.angles().end());
    ASSERT_TRUE(engine.ExtractEdgeCandidates(UPoint(30, 30), 60, 60, 1.0));
    ASSERT_EQ(probe.candidateRadius().size(), 512u);
    EXPECT_TRUE(std::is_sorted(probe.candidateAngle().begin(), probe.candidateAngle().end()));
    for (std::size_t k = 0; k < 512; k += 37) {
        EXPECT_NEAR(probe.candidateRadius()[k], 20, 1) << k;
        EXPECT_EQ(probe.candidateStrength()[k], 200) << k;
    }
    // Extraction also leaves the points as the first pass, which is what remains there when the
    // tracker gives up.
    EXPECT_EQ(probe.passes()[0], probe.candidatePoint());

    // Two per ray: the strongest, then the strongest before it was found.
    probe.candidatesPerRay(2);
    std::sort(probe.angles().begin(), probe.angles().end());
    ASSERT_TRUE(engine.ExtractEdgeCandidates(UPoint(30, 30), 60, 60, 1.0));
    ASSERT_EQ(probe.candidateRadius().size(), 1024u);
    EXPECT_NEAR(probe.candidateRadius()[0], 20, 1);
    // The second candidate is 10, not 15: it is the best seen before the ring at 20 took over.
    // Both candidates of a ray stand next to each other and share its angle, so 512 rays give 1024
    // entries.
    EXPECT_NEAR(probe.candidateRadius()[1], 10, 1);
    EXPECT_EQ(probe.candidateAngle()[0], probe.candidateAngle()[1]);
}

TEST_F(FollicleEdgeTest, AnEmptyRayRepeatsThePreviousChoiceUnderItsOwnAngle)
{
    rings(60, 60, 30, 30, {{12, 150}});
    // Blank the rays pointing up and to the left: nothing is found on them.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            probe.edgeImage()[std::size_t(y) * 60 + x] = 0;
    ASSERT_TRUE(engine.ExtractEdgeCandidates(UPoint(30, 30), 60, 60, 1.0));
    ASSERT_EQ(probe.candidateRadius().size(), 512u);
    // The ray at 1.1 pi sees nothing; it repeats the last ray before the blank.
    const std::size_t k = std::size_t((1.1 * std::numbers::pi - 0.01) / probe.angleStep());
    EXPECT_NEAR(probe.candidateAngle()[k], 0.01 + double(k) * probe.angleStep(), 1e-9);
    // The neighbour is blank too, so the point has been carried along from the last ray that met
    // the ring, which still lay at y 30 or more.
    EXPECT_EQ(probe.candidatePoint()[k], probe.candidatePoint()[k - 1]);
    EXPECT_LT(probe.candidatePoint()[k].x, 30);
    EXPECT_GE(probe.candidatePoint()[k].y, 30);
}

// A circle of radius 40 with five candidates pushed out to 60, three of them alone and two side by
// side. Candidates on the curve must come through untouched, and a corrected radius must bring its
// point along.
TEST_F(FollicleEdgeTest, SmoothingBringsOutliersBackToTheCurve)
{
    load(uniform(200, 200, 0), 200, 200);
    probe.workSeed() = UPoint(100, 100);
    const auto circle = [&](const std::vector<std::size_t>& outliers) {
        probe.candidateRadius().clear();
        probe.candidateAngle().clear();
        probe.candidatePoint().clear();
        for (std::size_t k = 0; k < 128; ++k) {
            const int r = std::find(outliers.begin(), outliers.end(), k) != outliers.end() ? 60 : 40;
            const double a = 0.05 + double(k) * 2 * std::numbers::pi / 128;
            probe.candidateRadius().push_back(r);
            probe.candidateAngle().push_back(a);
            probe.candidatePoint().emplace_back(int(std::lround(100 + r * std::cos(a))), int(std::lround(100 + r * std::sin(a))));
        }
    };
    const std::vector<std::size_t> outliers{10, 40, 41, 80, 100};
    circle(outliers);
    const std::vector<UPoint> before = probe.candidatePoint();
    probe.smooth2();
    for (std::size_t k = 0; k < 128; ++k) {
        if (std::find(outliers.begin(), outliers.end(), k) == outliers.end()) {
            EXPECT_EQ(probe.candidateRadius()[k], 40) << k;
            EXPECT_EQ(probe.candidatePoint()[k], before[k]) << k;
            continue;
        }
        EXPECT_NEAR(probe.candidateRadius()[k], 40, 2) << k;
        const UPoint& p = probe.candidatePoint()[k];
        EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), probe.candidateRadius()[k], 1.0) << k;
    }

    // The run 40, 41 becomes a ramp between its neighbours' fits.
    circle(outliers);
    probe.smooth();
    for (const std::size_t k : outliers)
        EXPECT_NEAR(probe.candidateRadius()[k], 40, 3) << k;
}

// The tracker on hand-made candidates.
class FollicleTrackerTest : public FollicleEngineTest {
protected:
    void candidates(const std::vector<std::pair<int, double>>& list)
    {
        probe.workSeed() = UPoint(50, 50);
        probe.candidateRadius().clear();
        probe.candidateAngle().clear();
        probe.candidatePoint().clear();
        probe.candidateStrength().clear();
        for (const auto& [radius, angle] : list) {
            probe.candidateRadius().push_back(radius);
            probe.candidateAngle().push_back(angle);
            // The point ignores the angle on purpose: a tracked position at the right angle can
            // then only come from the angle list.
            probe.candidatePoint().emplace_back(50 + radius, 50);
            probe.candidateStrength().push_back(200);
        }
        // The marker (7,7) shows whether the tracker wrote its passes or left them alone.
        probe.passes().assign(2, std::vector<UPoint>{UPoint(7, 7)});
    }
};

TEST_F(FollicleTrackerTest, PassesCloseAGroupEverySecondCandidate)
{
    // A fixed seed makes the tracker's random draws repeatable. It is set once, so adding or
    // moving a track() call changes the draws of those after it.
    engine.SeedRandom(3);
    candidates({{20, 0.5}});
    probe.track();
    // One candidate does not complete a pair, so the first pass stays empty while the second
    // already yields a point.
    EXPECT_TRUE(probe.passes()[0].empty());
    EXPECT_EQ(probe.passes()[1].size(), 1u);

    candidates({{20, 0.5}, {20, 1.0}});
    const auto lines = LogLineCapture::during([&] { probe.track(); });
    ASSERT_EQ(probe.passes()[0].size(), 1u);
    ASSERT_EQ(probe.passes()[1].size(), 1u);
    // At the second candidate's angle, measured from the image's x axis.
    const UPoint p = probe.passes()[1][0];
    // Tracked points lie one pixel further in x and y than the seed plus the radius vector, so
    // that pixel is taken off before the angle is measured.
    EXPECT_NEAR(std::atan2(p.y - 1 - 50, p.x - 1 - 50), 1.0, 0.1);
    // The fuzzy path's angles run from the image rows: the same candidates
    // lie mirrored across the diagonal.
    candidates({{20, 0.5}, {20, 1.0}});
    probe.transposed(true);
    probe.track();
    const UPoint q = probe.passes()[1][0];
    // Swapping x and y turns an angle t into pi / 2 - t, so 1.0 becomes about 0.571.
    EXPECT_NEAR(std::atan2(q.y - 1 - 50, q.x - 1 - 50), std::numbers::pi / 2 - 1.0, 0.1);
    // These lines were captured from the run before the transposed one.
    EXPECT_EQ(linesWith(lines, L"lamda 0.000015 0.000015").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"m_edgeCandidatesAngle 2").size(), 2u);
}

TEST_F(FollicleTrackerTest, ATryOutOfRangeIsRetriedOnceThenTheCandidatesComeBack)
{
    candidates({{20, 0.5}, {22, 1.0}, {21, 1.5}, {20, 2.0}});
    // Noise this large drives the tracked values out of range on both tries, and each try logs one
    // line. Giving up leaves the passes as they were, here the marker; after a real extraction the
    // first pass would still hold the candidates.
    probe.processNoiseToSet() = {10000000, 10000000};
    const auto lines = LogLineCapture::during([&] { probe.track(); });
    EXPECT_EQ(linesWith(lines, L"KS S ").size(), 2u);
    EXPECT_EQ(probe.passes()[0], std::vector<UPoint>{UPoint(7, 7)});
    EXPECT_EQ(probe.passes()[1], std::vector<UPoint>{UPoint(7, 7)});

    // Rays straight down start a model with a near-infinite radius change:
    // whatever it tracks stays a point of int range.
    probe.processNoiseToSet() = {10, 10};
    candidates({{20, std::numbers::pi / 2}, {22, std::numbers::pi / 2}, {21, std::numbers::pi / 2}, {20, std::numbers::pi / 2}});
    probe.track();
    for (const auto& pass : probe.passes())
        for (const UPoint& p : pass) {
            // Converting a double outside the range of int is undefined behaviour, so the tracked
            // position has to be limited before it becomes a point.
            EXPECT_LE(std::abs(p.x), 1000052);
            EXPECT_LE(std::abs(p.y), 1000052);
        }
}

TEST_F(FollicleTrackerTest, ModelProbabilitiesAndPrints)
{
    Probe::Filter a(10, 100, probe.angleStep(), 2), b(10, 100, probe.angleStep(), 2);
    Probe::State state(2, 20, probe.angleStep());
    // Even transition weights and two identical filters leave nothing to prefer, so each model
    // gets a probability of 0.5.
    state.pij = {0.5, 0.5, 0.5, 0.5};
    double radius = 0, change = 0;
    probe.combine(a, b, state, radius, change);
    EXPECT_DOUBLE_EQ(state.modeP[0], 0.5);
    EXPECT_DOUBLE_EQ(state.modeP[1], 0.5);
    EXPECT_DOUBLE_EQ(state.rComb, radius);

    // Both likelihoods underflow: the previous probabilities stand, no NaN.
    state.modeP = {0.3, 0.7};
    // With a variance this small both likelihoods become 0, and normalising them would divide 0 by
    // 0. Keeping 0.3 and 0.7 avoids spreading NaN into the later steps.
    a.S = b.S = 1e-300;
    probe.combine(a, b, state, radius, change);
    EXPECT_DOUBLE_EQ(state.modeP[0], 0.3);
    EXPECT_DOUBLE_EQ(state.modeP[1], 0.7);
    EXPECT_TRUE(std::isfinite(radius));

    // A copy keeps the target's combined radius.
    Probe::State copy;
    copy.rComb = 4;
    // Assignment copies the probabilities but skips rComb, so code that needs the combined radius
    // in the target has to set it separately.
    copy = state;
    EXPECT_EQ(copy.rComb, 4);
    EXPECT_EQ(copy.modeP, state.modeP);

    EXPECT_EQ(LogLineCapture::during([&] { a.PrintAutoTraceKalmanFilter(); }).size(), 21u);
    EXPECT_EQ(LogLineCapture::during([&] { state.PrintAutoTraceCombinedState(); }).size(), 13u);
    // Three filters and one state are printed, 76 lines in all.
    EXPECT_EQ(LogLineCapture::during([&] { engine.TestCalXhat0_P0(); }).size(), 21u * 3 + 13u);
}

TEST_F(FollicleEngineTest, FuzzyCentreAndTheFineTuningFallback)
{
    // The coordinates are halved with truncation and swapped, and the new x is one lower: (13,6)
    // gives 6 / 2 - 1 = 2 and 13 / 2 = 6.
    EXPECT_EQ(CAutoTraceComputeEngineFollicle::FuzzyCentre(UPoint(13, 6)), UPoint(2, 6));
    EXPECT_EQ(CAutoTraceComputeEngineFollicle::FuzzyCentre(UPoint(41, 30)), UPoint(14, 20));

    load(uniform(64, 48, 100), 64, 48);
    engine.ResetSeed(UPoint(30, 20), 0, 0);
    // A flat map has no border: no candidate, so the fallback and true.
    std::vector<UPoint> boundary;
    // True reports that the fallback was used. False covers both a traced border and a failed
    // stage, so the two cases below are told apart only by the boundary.
    EXPECT_TRUE(engine.ChooseOutputBoundary(boundary, Eigen::VectorXd::Zero(12 * 16), 12, 16, 0.5, UPoint(30, 20)));
    EXPECT_EQ(boundary, CAutoTraceComputeEngineFollicle::FallbackBoundary(UPoint(30, 20)));
    // A map that is not of its size: the stage fails and the boundary stays.
    boundary = {UPoint(1, 2)};
    EXPECT_FALSE(engine.ChooseOutputBoundary(boundary, Eigen::VectorXd::Zero(5), 12, 16, 0.5, UPoint(30, 20)));
    EXPECT_EQ(boundary, std::vector<UPoint>{UPoint(1, 2)});

    // A disc in the map traces.
    Eigen::VectorXd map(12 * 16);
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 12; ++r)
            map[r + c * 12] = std::hypot(r - 5.0, c - 7.5) <= 4 ? 1.0 : 0.0;
    // Emptied so that the points counted below can only come from the trace.
    boundary.clear();
    EXPECT_FALSE(engine.ChooseOutputBoundary(boundary, map, 12, 16, 0.5, UPoint(30, 20)));
    EXPECT_GE(boundary.size(), 3u);
}

TEST_F(FollicleEngineTest, DumpsHaveTheirSizesAndRefuseTooFewPoints)
{
    const std::vector<UPoint> three{UPoint(1, 2), UPoint(3, 4), UPoint(5, 6)};
    probe.savePoints(three, L"three");
    // A header of four 32-bit integers takes 16 bytes and each point 8, so three points make 40. A
    // polar entry takes 12: an int radius and a double angle.
    EXPECT_EQ(std::filesystem::file_size(dump("xythree.dat")), 40u);
    probe.savePolar(std::vector<int>(512, 3), std::vector<double>(512, 0.5), L"rays");
    EXPECT_EQ(std::filesystem::file_size(dump("polarrays.dat")), 16u + 512u * 12u);
    // Two by two asks for four points and only three are given, so no file is created at all.
    probe.saveXY(2, 2, three, L"short");
    EXPECT_FALSE(std::filesystem::exists(dump("xyshort.dat")));
    std::ifstream in(dump("xythree.dat"), std::ios::binary);
    int32_t header[4] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // A plain list is stored as a single row: the width is the number of points and the height is
    // 1.
    EXPECT_EQ(header[0], 3);
    EXPECT_EQ(header[1], 1);
}

} // namespace
