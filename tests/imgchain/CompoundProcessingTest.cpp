/*
 * Drives a compound processor through small synthetic scans and compares its images with ones
 * computed here from the same parameters. A test first edits the road's parameter blocks, then
 * calls configure(), which hands them all to the processor and recalculates; edits made later have
 * no effect until the next configure(). Each process() call then stores the image of one angle
 * and, unless its last argument is true, also renews the output image. Angle images stay in the
 * processor between calls, so the order of frames matters and most tests fill a cycle before they
 * compare.
 */
#include "CompoundRoadFixture.h"

#include "adaptfilt/AllocationCounter.h"
#include "imgchain/CompoundAngles.h"
#include "imgchain/RecordingEnhancementKit.h"
#include "vectormath/CVectormath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using CompoundRoad = compoundtest::Road;
using Image = std::vector<std::uint8_t>;

namespace {

// The compounded image as it must come out of the current angle images:
// each weighted by its blanking mask (side frames by the centre's) and by
// its frame gain for its distance from the centre.
Image expectedCompound(const CompoundRoad& r)
{
    // A counts all angles, M those of the main cycle, and c is the centre among the main ones.
    // With three main angles and one side frame A is 4, M is 3 and c is 1, so the side frame has
    // index 3.
    const int A = r.sc.m_numAngles;
    const int M = A - r.sc.m_numSideFrames;
    const int c = M / 2;
    Image out(std::size_t(r.pixels()));
    for (std::size_t p = 0; p < out.size(); ++p) {
        int sum = 0;
        for (int k = 0; k < A; ++k) {
            // The mask is a fraction in 256ths: a pixel of 200 under a mask of 128 gives 100. Side
            // frames, from index M on, take mask c instead of one of their own.
            const int masked = std::min(r.p.GetAngleImage(k)[p] * r.p.GetMask(k < M ? k : c)[p] >> 8, 255);
            // Gains are in sixteenths, picked by distance from the centre and held at the last of
            // the five entries from distance 4 on. A masked 100 with gain 12 adds 75. Each term is
            // cut to a whole number before it is added, so shifting the finished sum instead could
            // come out brighter.
            sum += masked * r.filter.m_frameGain[std::size_t(std::min(std::abs(k - c), 4))] >> 4;
        }
        // The sum saturates: two angles of 200 give 255, where a plain cast would wrap to 144.
        out[p] = std::uint8_t(std::min(sum, 255));
    }
    return out;
}

// The side frame's image converted here from lines, with the geometry the
// processor must use for it.
Image convertSide(const CompoundRoad& r, int angle, const Image& lines)
{
    // A copy of the base part alone, so the steering and density set below leave the road's own
    // parameters as they were.
    prmsScanConvert g = r.sc;
    g.m_deviationAngle = compound::GetBXAngle(r.sc, angle);
    // The first side frame follows the main angles directly and has its own density field; later
    // ones share the second field.
    g.m_lineDensity = compound::upsampledLineDensity(angle == r.sc.m_numAngles - r.sc.m_numSideFrames
                                                         ? r.sc.m_xLineDensity1
                                                         : r.sc.m_xLineDensity2,
                                                     r.sc.m_lineDensity);
    g.m_rfInterpolation = 0;
    ScanConverter converter;
    // The checks here are EXPECT because an ASSERT can't be used in a function that returns a
    // value; after a failure the image is still returned and the caller's comparison runs.
    EXPECT_TRUE(converter.CalcTables(&r.s.probe, g, r.s.width, r.s.height));
    Image image(std::size_t(r.pixels()), 0);
    EXPECT_TRUE(converter.ScanConvertBW(lines.data(), image.data(), r.samples(), g.GetNumLines(&r.s.probe),
                                        ScanConverter::SharpnessOff, ScanConverter::InterpCubicLines));
    return image;
}

// Guards the comparisons: two blank images are equal too, so a test that compares images first
// makes sure there is something in them.
bool anyNonZero(const Image& image)
{
    return std::any_of(image.begin(), image.end(), [](std::uint8_t v) { return v != 0; });
}

TEST(CompoundProcessing, RefusesWhatItCannotProcessAndChangesNothing)
{
    CompoundRoad r(3);
    r.configure();
    const auto rf = r.frame(r.mainLines());
    // Angle 0 is only stored and angle 1 then compounds, which leaves a filled output and two
    // filled angle images that the refused calls could disturb.
    ASSERT_TRUE(r.process(rf, 0, true));
    ASSERT_TRUE(r.process(rf, 1));
    const Image out = r.image(), first = r.angle(0), centre = r.angle(1);
    ASSERT_TRUE(anyNonZero(out));
    EXPECT_FALSE(r.p.Process(nullptr, 1, false));
    EXPECT_FALSE(r.process(rf, -1));
    // Valid indices for three angles are 0 to 2, so -1 and 3 are the nearest ones outside.
    EXPECT_FALSE(r.process(rf, 3));
    EXPECT_EQ(r.image(), out);
    EXPECT_EQ(r.angle(0), first);
    EXPECT_EQ(r.angle(1), centre);

    CompoundRoad odd(3);
    // The road has rounded its height down to a multiple of four; two rows fewer leave an
    // incomplete group, which must be refused as a whole, with the angle image still blank.
    odd.configure(odd.s.height - 2);
    EXPECT_FALSE(odd.process(rf, 1));
    EXPECT_FALSE(anyNonZero(odd.angle(1)));

    // An empty image, and a cycle of more angles than there are converters.
    CompoundRoad empty(3);
    empty.s.width = empty.s.height = 0;
    empty.configure();
    EXPECT_FALSE(empty.process(rf, 1));
    CompoundRoad tooMany(10);
    tooMany.configure();
    EXPECT_FALSE(tooMany.process(rf, 1));
}

TEST(CompoundProcessing, NoCompoundOnlyStoresTheAngleImage)
{
    CompoundRoad r(3);
    r.configure();
    r.cycleMain();
    const Image out = r.image();
    const Image before = r.angle(0);
    auto other = r.frame(r.mainLines());
    // Reversing all samples keeps the frame's length but changes its picture. Angle 0 must
    // therefore change, while the compounded image from the earlier cycle stays.
    std::reverse(other.begin(), other.end());
    ASSERT_TRUE(r.process(other, 0, true));
    EXPECT_NE(r.angle(0), before);
    EXPECT_EQ(r.image(), out);
}

TEST(CompoundProcessing, WithoutCompoundingTheFrameGainScalesAndCopies)
{
    // Compounding is off either through method 0 or, under method 1, because the cycle has a
    // single angle. The gains cover one and a half times, half, unity and two and a half times.
    const struct {
        int angles, method, angle, gain;
    } cases[] = {{3, 0, 1, 24}, {3, 0, 0, 8}, {3, 0, 2, 16}, {1, 1, 0, 40}};
    for (const auto& c : cases) {
        // The first road keeps all gains at 16, which is unity, and so supplies the unscaled
        // pixels for the second.
        CompoundRoad unit(c.angles);
        unit.filter.m_compoundMethod = c.method;
        unit.configure();
        ASSERT_TRUE(unit.process(unit.frame(unit.mainLines()), c.angle));
        const Image plain = unit.image();
        ASSERT_TRUE(anyNonZero(plain));

        CompoundRoad r(c.angles);
        r.filter.m_compoundMethod = c.method;
        // The gain's index is the distance from the centre: angles 0 and 2 of three both use entry
        // 1, the centre and a lone angle use entry 0.
        r.filter.m_frameGain[std::size_t(std::abs(c.angle - c.angles / 2))] = c.gain;
        r.configure();
        ASSERT_TRUE(r.process(r.frame(r.mainLines()), c.angle));
        // With gain 24 a pixel of 100 becomes 150 and one of 200 stops at 255. The stored angle
        // image must hold the scaled pixels as well, not just the output.
        Image expected(plain.size());
        for (std::size_t p = 0; p < plain.size(); ++p)
            expected[p] = std::uint8_t(std::min(plain[p] * c.gain / 16, 255));
        EXPECT_EQ(r.image(), expected) << c.angle << " " << c.gain;
        EXPECT_EQ(r.angle(c.angle), expected) << c.angle;
    }
}

TEST(CompoundProcessing, SumsMaskedAnglesWithTheirGainsAndSideFramesUnderTheCentreMask)
{
    CompoundRoad r(3, 1);
    // Different gains per distance show a wrong index: the centre gets 16, angles 0 and 2 get 12,
    // and the side frame, index 3 and so two from the centre, gets 20.
    r.filter.m_frameGain = {16, 12, 20, 16, 16};
    r.configure();
    r.cycleMain();
    // The side frame comes last and compounds, so the output is made from all four stored angles.
    // It has 32 lines, half the main density.
    ASSERT_TRUE(r.process(r.frame(32), 3));
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(anyNonZero(r.angle(k))) << k;
    EXPECT_EQ(r.image(), expectedCompound(r));
    // The steered images do differ from the centre, so the masks matter.
    EXPECT_NE(r.angle(0), r.angle(1));
}

TEST(CompoundProcessing, SideFramesAreLiftedOrSpeckleFilteredForTheNeedle)
{
    bmodetest::SpeckleEnabled enabled;
    const struct {
        const char* name;
        int needle, weight;
    } cases[] = {{"lifted", 0, 2}, {"needle, plain", 1, 0}, {"needle, filtered", 1, 2}};
    for (const auto& c : cases) {
        CompoundRoad r(3, 1);
        r.filter.m_flagNeedle = c.needle;
        // Only the fifth entry of each list is set, and the same 28 and 32 go into the filter call
        // below, so the side frame has to take its settings from that entry.
        r.filter.m_asrLineStrengthN = {0, 0, 0, 0, 28};
        r.filter.m_asrSmoothLevelN = {0, 0, 0, 0, 32};
        r.filter.m_asrWeightN = {0, 0, 0, 0, c.weight};
        r.filter.m_newAsrDecX = 10;
        r.configure();
        ASSERT_TRUE(r.process(r.frame(32), 3, true));
        // The 32 acquired lines are doubled once before conversion.
        const int N = 64;
        // The raw data are the upsampled lines before any lifting or filtering, so the step under
        // test can be repeated on a copy here and the result converted separately.
        Image lines(r.p.GetRawData(), r.p.GetRawData() + std::size_t(N) * r.samples());
        ASSERT_TRUE(anyNonZero(lines));
        // Without the needle flag the lines are lifted, even though the weight is 2. With the flag
        // they are filtered if the weight is non-zero and otherwise converted as they are.
        if (!c.needle) {
            for (std::uint8_t& v : lines)
                v = std::uint8_t(std::min(4 * v, 255)); // 100 becomes 255, 40 becomes 160
        } else if (c.weight) {
            // The filter below works in place, so the unfiltered lines are kept for the check
            // after it.
            const Image raw = lines;
            ASRFilter asr;
            asr.applyFilter(lines.data(), lines.data(), r.samples(), N, 28, 32, c.weight, 18, 1, 0, 0, 0, 0, 0, 1,
                            0, 0, 50, 70, 0, 20, 30, 3, 3, 10, 20);
            ASSERT_NE(lines, raw); // the filter does change these lines
        }
        EXPECT_EQ(r.angle(3), convertSide(r, 3, lines)) << c.name;
    }
}

TEST(CompoundProcessing, SideFrameLinesFollowTheirUpsampledDensity)
{
    // The linear probe's 192 elements as lines at each density, and the
    // lines acquired of them.
    const struct {
        // In each row the acquired lines, doubled the given number of times, make the final lines:
        // 48 doubled once gives 96, and 8 doubled three times gives 64.
        int density, lines, acquired, doublings;
    } cases[] = {{64, 64, 64, 0}, {48, 96, 48, 1}, {32, 64, 32, 1}, {16, 64, 16, 2}, {8, 64, 8, 3}};
    for (const auto& c : cases) {
        CompoundRoad r(3, 1);
        // The only side frame is also the first, so this is the density field that applies to it.
        r.sc.m_xLineDensity1 = c.density;
        r.configure();
        // Exactly the acquired lines: reading one more is an error here.
        const auto rf = r.frame(c.acquired);
        ASSERT_TRUE(r.process(rf, 3, true)) << c.density;

        // The expected lines are built in the processor's order: RF to 8-bit lines, then
        // interpolation between lines, then the gray map over the whole buffer, blank lines
        // included.
        IQProcessor iq;
        iq.SetRfIqParams(r.iq);
        iq.Calculate();
        const int S = r.samples();
        Image x(std::size_t(c.acquired) * S + std::size_t(iq.XOutputDelay()));
        ASSERT_TRUE(iq.Process16Bits(rf.data(), x.data(), c.acquired, 7, true));
        Image expected(std::size_t(c.lines) * S, 0);
        CVectormath::Interpolate_8bit(expected.data(), x.data(), c.acquired, S, c.doublings);
        // Beyond four times the interpolation reaches only part of the
        // lines; the rest stays blank.
        GammaMap map;
        map.Init(r.map.m_gamma, r.map.m_brightness, r.map.m_contrast, r.map.m_mapCenter, false);
        map.Apply(expected.data(), int(expected.size()));
        const Image raw(r.p.GetRawData(), r.p.GetRawData() + expected.size());
        EXPECT_EQ(raw, expected) << c.density;
    }
}

TEST(CompoundProcessing, AngleImagesPersistUntilARecalculationClearsThem)
{
    // Each change touches a different parameter block, so either kind alone has to lead to cleared
    // images.
    const struct {
        const char* change;
        void (*apply)(CompoundRoad&);
    } cases[] = {{"filter", [](CompoundRoad& r) { r.filter.m_frameGain[1] = 8; }},
                 {"scan conversion", [](CompoundRoad& r) { r.sc.m_angles[0] = 5000; }}};
    for (const auto& c : cases) {
        CompoundRoad r(3);
        r.configure();
        r.cycleMain();
        const Image last = r.angle(2);
        // Processing angle 0 again must not touch what angle 2 holds from the cycle before.
        ASSERT_TRUE(r.process(r.frame(r.mainLines()), 0));
        EXPECT_EQ(r.angle(2), last) << c.change;
        c.apply(r);
        // The edit reaches the processor only here. No frame follows, so any pixel left would come
        // from the old settings.
        r.configure();
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(anyNonZero(r.angle(k))) << c.change << " " << k;
    }
}

TEST(CompoundProcessing, RegistrationAlignsTheAnglesUnlessSkippedOrFailed)
{
    // The last case searches 200 pixels sideways in an image 160 wide, so no search position fits.
    // Both unaligned cases must still compound.
    const struct {
        const char* name;
        const wchar_t* level;
        int lateral;
        bool aligned;
    } cases[] = {{"registered", L"Comp Mid", 2, true},
                 {"skipped", L"Comp Brilvo", 2, false},
                 {"search leaves the image", L"Comp Mid", 200, false}};
    for (const auto& c : cases) {
        CompoundRoad r(3);
        // Unsteered, so that all angles see the same image.
        r.sc.m_angles = {0, 0, 0, 0};
        r.filter.m_compoundMethod = 2;
        r.filter.m_compoundLevel = c.level;
        r.filter.m_lateralSearch = c.lateral;
        r.filter.m_axialSearch = 1;
        r.configure();
        const auto rf = r.texturedFrame(r.mainLines());
        // The frames are only stored, so no registration can move the images before the test
        // shifts them itself.
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(r.process(rf, k, true));
        ASSERT_EQ(r.angle(0), r.angle(1));
        // Offsets inside the search range of dx -2..1 and dy -1..0.
        r.p.m_registration.ShiftImage(r.p.angleImage(0), {1, 0});
        r.p.m_registration.ShiftImage(r.p.angleImage(2), {-2, -1});
        const Image shifted0 = r.angle(0), shifted2 = r.angle(2);

        // The same frame at the centre leaves the reference picture unchanged and starts
        // registration and compounding, which have to undo both shifts.
        ASSERT_TRUE(r.process(rf, 1));
        const Image reference = r.angle(1);
        // Where nothing is aligned, the shifted images must remain exactly as they were.
        if (!c.aligned) {
            EXPECT_EQ(r.angle(0), shifted0) << c.name;
            EXPECT_EQ(r.angle(2), shifted2) << c.name;
        } else {
            // Inside the margin that the shifts cleared or kept.
            for (int y = 1; y < r.s.height - 1; ++y)
                for (int x = 2; x < r.s.width - 2; ++x) {
                    const std::size_t p = std::size_t(y) * r.s.width + x;
                    ASSERT_EQ(r.p.GetAngleImage(0)[p], reference[p]) << x << "," << y;
                    ASSERT_EQ(r.p.GetAngleImage(2)[p], reference[p]) << x << "," << y;
                }
        }
        // Compounding goes on whatever the registration did.
        EXPECT_EQ(r.image(), expectedCompound(r)) << c.name;
    }
}

TEST(CompoundProcessing, EnhancementFiltersTheMainLinesOfItsSetUpSize)
{
    // Declared before the processors, so the kit is destroyed after them.
    enhancetest::InstalledKit kit;
    auto r = std::make_unique<CompoundRoad>(3);
    r->filter.m_filterType = CompoundProcessor::EnhanceOnLines;
    r->filter.m_cvSettingIndex = 4;
    r->configure();
    ASSERT_TRUE(r->p.EnhanceTool().IsValid());
    // Recalculation may set the tool up more than once; the latest set-up is the one that counts
    // for the frames.
    const auto setups = kit->named("enhanceSetup");
    ASSERT_FALSE(setups.empty());
    EXPECT_EQ(setups.back().numbers[0], r->samples());
    EXPECT_EQ(setups.back().numbers[1], r->mainLines());
    ASSERT_TRUE(r->process(r->frame(r->mainLines()), 1));
    const auto filtered = kit->named("enhanceNext");
    // One main frame means one filter call, and its first number is the setting index chosen
    // above.
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].numbers[0], 4);
    const Image enhanced = r->angle(1);

    // An unfiltered road given an equal frame, so a difference between the images comes from the
    // filter.
    CompoundRoad plain(3);
    plain.configure();
    ASSERT_TRUE(plain.process(plain.frame(plain.mainLines()), 1));
    EXPECT_NE(enhanced, plain.angle(1));
}

TEST(CompoundProcessing, FramesAllocateNothing)
{
    CompoundRoad r(3, 1);
    r.filter.m_compoundMethod = 2;
    r.filter.m_lateralSearch = 2;
    r.configure();
    // Both frames are built before counting starts, so their own memory is not counted.
    const auto rf = r.frame(r.mainLines());
    const auto side = r.frame(32);
    // Counting starts with the very first frame after configure(), so buffers can't be created on
    // first use. The loop and the side frame cover registration, compounding and line upsampling.
    asrtest::AllocationCounter counter;
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(r.process(rf, k));
    ASSERT_TRUE(r.process(side, 3));
    EXPECT_EQ(counter.count(), 0);
}

} // namespace
