#include "SyntheticSweep.h"

#include "imgchain/GammaMap.h"
#include "imgchain/SpeckleSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

std::size_t Pixel(const _resliceParams& p, int column, int row)
{
    return static_cast<std::size_t>(row) * p.outputWidth + column;
}

std::vector<std::uint8_t> Uniform(const _resliceParams& p, std::uint8_t value)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(p.framesPerVolume) * p.lines * p.samples, value);
}

} // namespace

// With no tilt and no shift the centre column runs down the central line of
// the central frame: row e is (e - H/2) pixels from the probe's centre.
TEST(ResliceGeometry, CentralColumnFollowsTheCentralFrameInDepth)
{
    _resliceParams p = SyntheticParams();
    std::vector<std::uint8_t> volume = Uniform(p, 255);
    const int central = p.framesPerVolume / 2;
    for (int l = 0; l < p.lines; ++l)
        for (int s = 0; s < p.samples; ++s)
            volume[(static_cast<std::size_t>(central) * p.lines + l) * p.samples + s] = static_cast<std::uint8_t>(s);

    CVolumeProcessor processor;
    ASRFilter::setEnabled(false);
    SliceCatcher catcher(processor);
    ASSERT_TRUE(processor.SetParams(p, prmsMapB(), prmsFilterB()));
    processor.Reslice(volume.data());
    ASSERT_EQ(catcher.slices.size(), 1u);
    ASSERT_EQ(catcher.width, 640);
    ASSERT_EQ(catcher.height, 480);

    const double m = processor.PixelSize();
    const double spacing = 1.54e9 / (2.0 * p.samplingFrequency) / 1000.0;  // mm
    const double apexToArray = (p.radius - p.motorRadius) / 1000.0;
    int checked = 0;
    for (int e = 0; e < p.outputHeight; ++e) {
        const double distance = (e - p.outputHeight / 2) * m;
        const double sample = (distance + apexToArray - p.radius / 1000.0) / spacing;
        const int nearest = static_cast<int>(std::floor(sample + 0.5));
        const int value = catcher.At(p.outputWidth / 2, e);
        // Above the centre lies no part of the sweep (no mirror image).
        if (distance <= 0.0 || nearest < 0 || nearest >= p.samples) {
            EXPECT_EQ(value, 0) << "row " << e;
            continue;
        }
        EXPECT_EQ(value, nearest) << "row " << e;
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// Methods 0 and 1 keep the slab's brightest plane; the Shepard methods keep
// the last plane of the slab.
TEST(ResliceSlab, CombinesItsPlanesByMethod)
{
    const std::vector<std::uint8_t> volume = RandomVolume(SyntheticParams(), 7);
    for (int method : {0, 1, 2, 3}) {
        SCOPED_TRACE(method);
        _resliceParams p = SyntheticParams();
        p.interpMethod = method;
        p.resliceAngle = 0.3f;
        p.resliceY = 4.0f;
        p.thickness = 5;
        p.thicknessStep = 2;
        const std::vector<std::uint8_t> slab = SliceOf(p, volume);
        ASSERT_FALSE(slab.empty());

        // The planes of the slab lie at offsets -2, 0 and 2 along the normal.
        std::vector<std::vector<std::uint8_t>> planes;
        for (int g : {-2, 0, 2}) {
            _resliceParams one = p;
            one.thickness = 1;
            one.resliceY = p.resliceY - std::sin(p.resliceAngle) * g;
            one.resliceZ = p.resliceZ + std::cos(p.resliceAngle) * g;
            planes.push_back(SliceOf(one, volume));
        }
        int mismatches = 0;
        for (std::size_t i = 0; i < slab.size(); ++i) {
            const int expected = method <= 1 ? std::max({planes[0][i], planes[1][i], planes[2][i]}) : planes[2][i];
            // A shifted plane rounds its row positions in float arithmetic
            // a hair differently; a nearest voxel may flip at a boundary.
            if (slab[i] != expected)
                ++mismatches;
        }
        EXPECT_LT(mismatches, static_cast<int>(slab.size() / 200));
    }
}

TEST(ResliceSlab, ThicknessOfOneOrLessIsOnePlane)
{
    const std::vector<std::uint8_t> volume = RandomVolume(SyntheticParams(), 3);
    _resliceParams p = SyntheticParams();
    p.resliceY = 2.0f;
    const std::vector<std::uint8_t> one = SliceOf(p, volume);
    for (int thickness : {0, -4, 2}) {
        p.thickness = thickness;
        EXPECT_EQ(SliceOf(p, volume), one) << thickness;
    }
}

// Outside the sweep every method gives 0. A Shepard window that reaches
// past the border counts the voxels there as 0 far away: they cannot darken
// a window that has voxels inside, and the window reads nothing outside.
TEST(ResliceBorder, OutsideIsBlackAndShepardWindowsAtTheBorderStayInside)
{
    _resliceParams p = SyntheticParams();
    const std::vector<std::uint8_t> volume = Uniform(p, 200);
    for (int method : {0, 1, 2, 3}) {
        SCOPED_TRACE(method);
        p.interpMethod = method;
        p.rRange = 3;
        p.thetaRange = 2;
        p.psiRange = 2;
        const std::vector<std::uint8_t> slice = SliceOf(p, volume);
        ASSERT_FALSE(slice.empty());
        EXPECT_EQ(slice[Pixel(p, 0, 0)], 0);  // above the array
        EXPECT_EQ(slice[Pixel(p, 320, 100)], 0);  // behind the motor's axis
        EXPECT_EQ(slice[Pixel(p, 320, 400)], 200);  // well inside
        if (method >= 2) {
            // The deepest rows of the central line have windows past the
            // last sample.
            for (int e = 440; e < p.outputHeight; ++e)
                EXPECT_TRUE(slice[Pixel(p, 320, e)] == 200 || slice[Pixel(p, 320, e)] == 0) << e;
        }
    }
}

TEST(ResliceGreyMap, StaysIdentityUntilTheFirstChangeThenFollowsEveryUpdate)
{
    _resliceParams p = SyntheticParams();
    const std::vector<std::uint8_t> volume = Uniform(p, 100);
    CVolumeProcessor processor;
    ASRFilter::setEnabled(false);
    SliceCatcher catcher(processor);
    const auto centre = [&] {
        processor.Reslice(volume.data());
        return catcher.At(320, 400);
    };
    ASSERT_TRUE(processor.SetParams(p, prmsMapB(), prmsFilterB()));
    EXPECT_EQ(centre(), 100);

    prmsMapB inverted;
    inverted.m_gamma = 100;
    inverted.m_invert = 1;
    processor.SetParams(p, inverted, prmsFilterB());
    GammaMap expected;
    expected.Init(100, 0, 0, 0, true);
    EXPECT_EQ(centre(), expected.GetMap()[100]);

    // Back to the first record: the map is still rebuilt, from that record.
    processor.SetParams(p, prmsMapB(), prmsFilterB());
    expected.Init(0, 0, 0, 0, false);
    EXPECT_EQ(centre(), expected.GetMap()[100]);
}

// The speckle filter gets the fixed set for filter method 0 and the B
// processor's set otherwise: the slice equals the unfiltered slice run
// through the filter with those settings.
TEST(ResliceSpeckle, FiltersWithTheSettingsOfTheFilterMethod)
{
    _resliceParams p = SyntheticParams();
    p.resliceY = 3.0f;
    const std::vector<std::uint8_t> volume = RandomVolume(p, 11);
    const std::vector<std::uint8_t> raw = SliceOf(p, volume);
    prmsFilterB filter;
    filter.m_asrLineStrength = 20;
    filter.m_asrSmoothLevel = 6;
    filter.m_asrWeight = 50;
    filter.m_asrContrast = 10;
    filter.m_asrLpCut = 2;
    filter.m_newAsrFlag = 1;
    filter.m_newAsrTensorSigma = 3;
    filter.m_newAsrTensorSize = 1;
    const kvz::speckle::Settings b = kvz::speckle::FromFilterB(filter);
    const kvz::speckle::Settings fixed = {b[0], b[1], b[2], b[3], b[4], 0, 0, 0, 0, 0, 0,
                                          0,    0,    3,    0,    0,    2, 3, 7, 1, 1, 1};
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        p.filterMethod = method;
        CVolumeProcessor processor;
        SliceCatcher catcher(processor);
        ASSERT_TRUE(processor.SetParams(p, prmsMapB(), filter));
        ASRFilter::setEnabled(true);
        processor.Reslice(volume.data());

        ASRFilter direct;
        std::vector<std::uint8_t> expected(raw.size());
        ASSERT_TRUE(kvz::speckle::Apply(direct, method == 0 ? fixed : b, raw.data(), expected.data(), 640, 480));
        ASRFilter::setEnabled(false);
        ASSERT_EQ(catcher.slices.size(), 1u);
        EXPECT_EQ(catcher.slices.back(), expected);
        EXPECT_NE(catcher.slices.back(), raw);
    }
}

TEST(ResliceSettings, RefusesSettingsWithoutGeometryAndClampsTheShepardWindow)
{
    const std::vector<std::uint8_t> volume = RandomVolume(SyntheticParams(), 1);
    struct Case {
        const char* name;
        void (*spoil)(_resliceParams&);
    };
    const Case cases[] = {
        {"thickness step 0", [](_resliceParams& p) { p.thicknessStep = 0; }},
        {"no frames", [](_resliceParams& p) { p.framesPerVolume = 0; }},
        {"no lines", [](_resliceParams& p) { p.lines = 0; }},
        {"no samples", [](_resliceParams& p) { p.samples = 0; }},
        {"no output", [](_resliceParams& p) { p.outputWidth = 0; }},
    };
    for (const Case& c : cases) {
        _resliceParams p = SyntheticParams();
        c.spoil(p);
        CVolumeProcessor processor;
        SliceCatcher catcher(processor);
        EXPECT_FALSE(processor.SetParams(p, prmsMapB(), prmsFilterB())) << c.name;
        processor.Reslice(volume.data());
        EXPECT_TRUE(catcher.slices.empty()) << c.name;
    }

    _resliceParams p = SyntheticParams();
    p.psiRange = 10;
    p.thetaRange = 10;
    p.rRange = 10;
    CVolumeProcessor processor;
    ASSERT_TRUE(processor.SetParams(p, prmsMapB(), prmsFilterB()));
    const int one = 2 * processor.PsiRange() * 2 * processor.ThetaRange() * 2 * processor.RRange();
    EXPECT_LE(one, CVolumeProcessor::kMaxWindow);
    EXPECT_GT(one, CVolumeProcessor::kMaxWindow / 2);
    EXPECT_LE((processor.PsiRange() + 1) * 2 * processor.ThetaRange() * 2 * processor.RRange(),
              CVolumeProcessor::kMaxWindow);
}
