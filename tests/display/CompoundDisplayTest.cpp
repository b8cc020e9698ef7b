/*
 * Exercises the compound display, which builds its image from frames steered at several angles,
 * each frame naming its angle in its extra word. Tests write frames to a ring and step through
 * NeedsUpdate, Process and UpdateBuffers, or call the cine store path, then look at the angle
 * images and frame counters. One table of settings serves three uses: it declares the variables,
 * supplies their values and names the processor field where each must arrive. The remaining tests
 * cover the colour table, the pointers handed to the measurement tools and the flipped drawing.
 */
#include "BDisplayFixture.h"

#include "Display/CDisplayBX.h"
#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CIMTMmt.h"

#include <algorithm>
#include <functional>

using namespace display_test;

namespace {

class TestCompound : public CDisplayBX {
public:
    using CDisplay::m_cineFrame;
    using CDisplay::m_clientRect;
    using CDisplay::m_currentFrames;
    using CDisplay::m_framesSinceUpdate;
    using CDisplay::m_imageBuffer;
    using CDisplay::m_pendingFrames;
    using CDisplayBX::m_colorTable;
    using CDisplayBX::m_compoundAngles;
    using CDisplayBX::m_compoundProcessor;
    using CDisplayBX::m_imageMask;

    // Counts the non-zero pixels of one angle's image, at one byte per pixel. An angle without an
    // image counts as 0, so callers can ask for angles beyond the current cycle.
    int litPixels(int angle) const
    {
        const std::uint8_t* image = m_compoundProcessor.GetAngleImage(angle);
        const int count = m_clientRect.Width() * m_clientRect.Height();
        return image ? static_cast<int>(std::count_if(image, image + count, [](std::uint8_t v) { return v > 0; }))
                     : 0;
    }
};

// Copies of the four parameter sets, read together so that a row can combine fields of more than
// one, as the "x Line Density 1" row does with 64 + 64 = 128.
struct CompoundDisplayTestRecords {
    prmsScanConvertBxIq sc;
    prmsFilterBxIq filter;
    prmsMapB map;
    prmsRFIQ rfiq;
};

// One integer setting: its value and the field it must reach (null for a
// summand checked in its partner's row).
struct CompoundDisplayTestRow {
    const char* id;
    int value;
    std::function<int(const CompoundDisplayTestRecords&)> field;
    int expected;
};

// Adding a row is enough to have a setting declared, set and checked. All rows are applied before
// a single Update, so settings that feed the same field add up and each expected value must allow
// for the others: general gain 100 with offset 5 gives 105, and output pivot 3 with the x offset 4
// gives 7.
const std::vector<CompoundDisplayTestRow>& compoundDisplayTestRows()
{
    // Numbers in the names don't all map alike: "Frame Gain 3" and "BXIQ Angle 2" count from 1 and
    // land at indices 2 and 1, while "AsrWeight 2" lands at index 2. Depths become samples: a ramp
    // depth of 20 mm is 20000 / 616 = 32 samples, less the 10 above the image top, 22. The blend
    // depth of 10 mm is 10000 / 616 = 16 and is not moved by the top.
    static const std::vector<CompoundDisplayTestRow> table = {
        {"Frame Gain 3", 7, [](const CompoundDisplayTestRecords& r) { return r.filter.m_frameGain[2]; }, 7},
        {"Flag Needle", 1, [](const CompoundDisplayTestRecords& r) { return r.filter.m_flagNeedle; }, 1},
        {"Needle Gamma Thres", 9, [](const CompoundDisplayTestRecords& r) { return r.filter.m_needleGammaThres; }, 9},
        {"B Persistence", 3, [](const CompoundDisplayTestRecords& r) { return r.filter.m_persistence; }, 3},
        {"Accumulator", 2, [](const CompoundDisplayTestRecords& r) { return r.filter.m_accumulator; }, 2},
        {"ASR Weight", 4, [](const CompoundDisplayTestRecords& r) { return r.filter.m_asrWeight; }, 4},
        {"AsrLinestrength 4", 6, [](const CompoundDisplayTestRecords& r) { return r.filter.m_asrLineStrengthN[4]; }, 6},
        {"AsrSmoothLevel 0", 3, [](const CompoundDisplayTestRecords& r) { return r.filter.m_asrSmoothLevelN[0]; }, 3},
        {"AsrWeight 2", 5, [](const CompoundDisplayTestRecords& r) { return r.filter.m_asrWeightN[2]; }, 5},
        {"CVSettingIndexBX", 2, [](const CompoundDisplayTestRecords& r) { return r.filter.m_cvSettingIndex; }, 2},
        {"CVSettingGOPIndexBX", 3, [](const CompoundDisplayTestRecords& r) { return r.filter.m_cvSettingGopIndex; }, 3},
        {"BX Compound Method", 1, [](const CompoundDisplayTestRecords& r) { return r.filter.m_compoundMethod; }, 1},
        {"BX Compound Axial Search Distance", 4, [](const CompoundDisplayTestRecords& r) { return r.filter.m_axialSearch; }, 4},
        {"x Line Density 1", 64,
         [](const CompoundDisplayTestRecords& r) { return r.filter.m_xLineDensity1 + r.sc.m_xLineDensity1; }, 128},
        {"B Line Density (Adjust)", 2, [](const CompoundDisplayTestRecords& r) { return r.sc.m_lineDensity; }, 130},
        {"BXIQ Num Angles", 5, [](const CompoundDisplayTestRecords& r) { return r.sc.m_numAngles; }, 5},
        {"BXIQ Angle 2", 7000, [](const CompoundDisplayTestRecords& r) { return r.sc.m_angles[1]; }, 7000},
        {"BXIQ Angle New 3", 9000, [](const CompoundDisplayTestRecords& r) { return r.sc.m_newAngles[2]; }, 9000},
        {"Brilvo Steer Side", 1, [](const CompoundDisplayTestRecords& r) { return r.sc.m_steerSide; }, 1},
        {"Brightness", 10, [](const CompoundDisplayTestRecords& r) { return r.map.m_brightness; }, 10},
        {"B General gain", 100, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_generalGain; }, 105},
        {"B General gain offset", 5, nullptr, 0},
        {"TGC Digital Gain Range offset in dB", 4, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_tgcDigitalGainRange; }, 24},
        {"Dyn Range 1 Offset", 5, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_logComp.m_dynRange1; }, 75},
        {"New Reject Offset", 3, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_logComp.m_rejectLevel; }, 23},
        {"OutputPivot", 3, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_logComp.m_outputPivot; }, 3},
        {"xOutputPivot Offset Level", 4, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xLogComp.m_outputPivot; }, 7},
        {"xTopFreq", 1, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xTopFreq; }, 1},
        {"x DynRange 1 Level", 4, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xLogComp.m_dynRange1; }, 4},
        {"x New Reject Level", 5, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xLogComp.m_rejectLevel; }, 5},
        {"xWindowFactor", 6, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xWindowFactor; }, 6},
        {"x Zero Gain Samples", 8, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_xZeroGainSamples; }, 8},
        {"Top Frequency Ctr", 11, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_topFrequency; }, 11},
        // The fixture's geometry: 616 µm per image sample, top at sample 10,
        // four RF samples per image sample.
        {"Gain Ramp Depth", 20, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_gainRampDepth; }, 22},
        {"Gain Ramp Start", 50, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_gainRampStart; }, 65},
        {"Bottom Freq Depth Ctr", 10, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_bottomFreqDepth; }, 54},
        {"Blend Depth Base 1", 10, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_blendDepthBase1; }, 16},
        {"B Focus Blend Length", 8, [](const CompoundDisplayTestRecords& r) { return r.rfiq.m_focusBlendLength; }, 8},
    };
    return table;
}

// Adds to the table's settings those that the tests set without a row. The angle count, the
// compound method and the top frequency that SetUp assigns are declared through their rows, so
// removing one of these rows affects every test of the fixture.
std::vector<BVariables::Declaration> compoundDeclarations()
{
    std::vector<BVariables::Declaration> all = {{"Saturation", "integer"},
                                                {"Hue", "integer"},
                                                {"Image Flip", "integer"},
                                                {"Bottom Frequency Ctr", "integer"},
                                                {"B Focus Boundaries", "array"}};
    for (const CompoundDisplayTestRow& row : compoundDisplayTestRows())
        all.emplace_back(row.id, "integer");
    return all;
}

// A compound display of five angles beside the fixture's B display, fed one
// angle per frame in the frame's extra word.
class CompoundDisplayTest : public BDisplayTest {
protected:
    CompoundDisplayTest() : BDisplayTest(compoundDeclarations()) {}
    void SetUp() override
    {
        BDisplayTest::SetUp();
        variables.setInt("Top Frequency Ctr", static_cast<int>(kCarrier));
        variables.setInt("Bottom Frequency Ctr", static_cast<int>(kCarrier));
        variables.setInt("BXIQ Num Angles", 5);
        variables.setInt("BX Compound Method", 1);
        compound = new TestCompound;
        ASSERT_TRUE(compound->Create(info("Compound 1", DISPLAY_COMPOUND), &variables.assigned, &parent));
        // The settings above are in place before this first full update, so each test starts with
        // a cycle of five angles.
        compound->Update(true);
        // Room for 32 frames, while the longest run written by a test is 21, so no frame is
        // overwritten before it is used.
        ring = std::make_unique<CineRing>(32, static_cast<unsigned>(rfLength() * 2), static_cast<unsigned>(lines()));
        compound->AddCineBlock(udtRF, &ring->block);
    }
    void TearDown() override
    {
        // Null when SetUp failed before the display was made, since TearDown runs even then.
        if (compound)
            compound->DestroyWindow();
        BDisplayTest::TearDown();
    }
    // Frames first .. last, frame f steered at angle f % 5.
    void writeFrames(int first, int last)
    {
        // All angles get the same echoes, so whether an angle image is lit depends on the angle
        // having been processed and not on the data. A last below first writes nothing, which the
        // case of 0 written frames uses.
        const auto rf = echoes({{lines() / 2, 40}, {lines() / 3, 60}});
        // Ids start at 1 for frame 0. The angle always cycles through five, whatever cycle length
        // the display is set to.
        for (int f = first; f <= last; ++f)
            ring->write(rf.data(), static_cast<short>(f + 1), static_cast<short>(f % 5));
    }
    CompoundDisplayTestRecords records() const
    {
        CompoundDisplayTestRecords r;
        compound->m_compoundProcessor.GetScParamsBxIq(r.sc);
        compound->m_compoundProcessor.GetFilterParamsBxIq(r.filter);
        compound->m_compoundProcessor.GetMapCompressionParams(r.map);
        compound->m_compoundProcessor.GetRfIqParams(r.rfiq);
        return r;
    }
    bool newFrame()
    {
        int id = 0;
        return compound->GetData(udtBPost, id).newFrame;
    }

    TestCompound* compound = nullptr;
    std::unique_ptr<CineRing> ring;
};

} // namespace

TEST_F(CompoundDisplayTest, PendingFramesAreCutToWholeCyclesPlusOneSoTheNextFrameIsTheNextAngle)
{
    // For a cycle of n angles the count is (written - 1) / n * n + 1 in integers: 12 frames give 2
    // * 5 + 1 = 11, 6 give 6 and 3 give 1. With n = 1 nothing is cut, and for n below 1 the count
    // stays as it is.
    const struct {
        int angles, written, pending;
    } cases[] = {{5, 12, 11}, {5, 3, 1}, {5, 0, 0}, {5, 6, 6}, {1, 4, 4},
                 // No cycle known (before the first update or set below 1): frame by frame.
                 {0, 12, 12}, {-3, 4, 4}};
    for (const auto& c : cases) {
        // The cases never consume their frames, so the ring has to be emptied or the frames of one
        // case would count in the next.
        ring->block.Erase();
        // Set directly and without an Update, so that the cycle lengths 0 and -3 reach the frame
        // count as they are.
        compound->m_compoundAngles = c.angles;
        writeFrames(0, c.written - 1);
        EXPECT_EQ(compound->NeedsUpdate(), c.written > 0) << c.angles << " " << c.written;
        EXPECT_EQ(compound->m_pendingFrames[0], c.pending) << c.angles << " " << c.written;
    }
    // Twelve written, one processed as angle 0: the eleven skipped make the
    // next one angle 1.
    ring->block.Erase();
    compound->m_compoundAngles = 5;
    writeFrames(0, 11);
    ASSERT_TRUE(compound->NeedsUpdate());
    // UpdateBuffers alone moves past the 11 pending frames, without Process. Frame 11 is left, and
    // 11 % 5 = 1.
    compound->UpdateBuffers();
    ASSERT_TRUE(compound->NeedsUpdate());
    EXPECT_EQ(compound->m_currentFrames[0].extra, 1);
}

TEST_F(CompoundDisplayTest, CineStoreCompoundsTheLastPartialCycleUpToTheStoredFrame)
{
    writeFrames(0, 20);
    // Starting at cineFrame, the position steps by whole cycles while it stays below the stored
    // frame 20, and the frames after it are compounded. From 2 it reaches 17, leaving frames 18,
    // 19 and 20 with angles 3, 4 and 0. A start beyond the stored frame, such as 25, begins from
    // -1.
    const struct {
        int angles, cineFrame;
        std::vector<int> compounded; // angles
    } cases[] = {
        {5, 2, {3, 4, 0}}, // r 2, 7, 12, 17: frames 18, 19, 20
        {5, 25, {0}},      // r -1 stepping to 19: frame 20 alone
        {0, 2, {}},        // no cycle: frame by frame, and it ends
    };
    for (const auto& c : cases) {
        variables.setInt("BXIQ Num Angles", c.angles);
        // The full update must empty the angle images, or light left by the previous case would
        // pass for a result of this one. The loop below confirms it for all five angles, even when
        // the cycle is 0.
        compound->Update(true);
        for (int a = 0; a < 5; ++a)
            ASSERT_EQ(compound->litPixels(a), 0) << a;
        compound->m_cineFrame = c.cineFrame;
        compound->m_framesSinceUpdate = 0;
        EXPECT_TRUE(compound->ProcessCineStore(0, 20, 0, 0));
        EXPECT_EQ(compound->m_cineFrame, 20);
        EXPECT_EQ(compound->m_framesSinceUpdate, 0); // the cine store leaves the new-frame state
        // With a cycle of 0 this loop has no turns; that case checks only that the call returns,
        // succeeds and ends on frame 20.
        for (int a = 0; a < std::max(c.angles, 0); ++a) {
            const bool expected = std::find(c.compounded.begin(), c.compounded.end(), a) != c.compounded.end();
            EXPECT_EQ(compound->litPixels(a) > 0, expected) << c.cineFrame << " angle " << a;
        }
    }
    compound->RemoveCineBlocks();
    // Without cine blocks there is no frame to take, and the call reports failure.
    EXPECT_FALSE(compound->ProcessCineStore(0, 20, 0, 0));
}

TEST_F(CompoundDisplayTest, RecordsCarryTheCycleAndTheNewFrameFlagFollowsTheFirstCompoundedFrame)
{
    // Persistence is one less than the number of angles, 5 - 1 = 4, and stops at 0 when no cycle
    // is set, as the end of this test checks.
    EXPECT_EQ(compound->GetPersistence(), 4);
    int id = 0;
    const CDisplayData pre = compound->GetData(udtBPre, id);
    EXPECT_EQ(pre.reservedCount, 5);
    EXPECT_EQ(pre.bitsPerSample, 8);
    const CDisplayData post32 = compound->GetData(udtBPost32, id);
    EXPECT_EQ(post32.width, kWidth);
    EXPECT_EQ(post32.image, compound->m_imageBuffer.Ptr());
    EXPECT_EQ(compound->GetData(udtColorCombined, id).image, nullptr);

    EXPECT_FALSE(newFrame());
    // Two frames are enough for two passes: the first takes (2 - 1) / 5 * 5 + 1 = 1 frame and
    // leaves the other.
    writeFrames(0, 1);
    for (bool expected : {true, false}) {
        ASSERT_TRUE(compound->NeedsUpdate());
        compound->Process();
        compound->UpdateBuffers();
        EXPECT_EQ(newFrame(), expected);
    }
    // Even an update that is not a full one clears the flag, so the next record no longer claims a
    // new frame.
    compound->Update(false);
    EXPECT_FALSE(newFrame());

    variables.setInt("BXIQ Num Angles", 0);
    compound->Update(false);
    EXPECT_EQ(compound->GetPersistence(), 0);
}

TEST_F(CompoundDisplayTest, EverySettingReachesItsRecordField)
{
    for (const CompoundDisplayTestRow& row : compoundDisplayTestRows())
        variables.setInt(row.id, row.value);
    variables.setArray("B Focus Boundaries", {30, 50});
    compound->Update(false);
    const CompoundDisplayTestRecords r = records();
    for (const CompoundDisplayTestRow& row : compoundDisplayTestRows()) {
        // A row without a field is a summand whose effect is already part of its partner's
        // expected value.
        if (row.field) {
            EXPECT_EQ(row.field(r), row.expected) << row.id;
        }
    }
    // Not moved by the image top, and their overlaps lengthen the lines.
    EXPECT_EQ(r.rfiq.m_focusBoundaries, (std::vector<std::int32_t>{30, 50}));
    EXPECT_EQ(r.rfiq.m_numRfSamples, rfLength());
    // Two focus boundaries each add an overlap of 8 image samples at 4 RF samples apiece, 64 in
    // all. The total grows by that while m_numRfSamples stays at the plain line length.
    EXPECT_EQ(r.sc.m_totalRfSamples, rfLength() + 2 * 8 * 4);
    EXPECT_EQ(r.filter.m_compoundLevel, L"Comp Med");
    EXPECT_EQ(r.sc.m_angles[0], 5000);
    EXPECT_EQ(compound->m_compoundAngles, 5);
}

TEST_F(CompoundDisplayTest, SaturationAloneRebuildsTheColourTable)
{
    variables.setInt("Hue", 120);
    compound->Update(true);
    // Copied out because the update rewrites the same array, and comparing it with itself would
    // always find it equal.
    const std::vector<std::int32_t> before(std::begin(compound->m_colorTable), std::end(compound->m_colorTable));
    variables.setInt("Saturation", 80);
    compound->Update(false);
    EXPECT_FALSE(std::equal(before.begin(), before.end(), std::begin(compound->m_colorTable)));
}

TEST_F(CompoundDisplayTest, MeasurementToolsGetTheImageAndTheSectorMask)
{
    // Equal pointers, not equal contents: the tools read the display's own image and mask. They
    // are static members, shared by the whole process and not tied to one tool object.
    EXPECT_EQ(CIMTMmt::m_data, compound->m_compoundProcessor.GetImage());
    EXPECT_EQ(CIMTMmt::m_width, kWidth);
    EXPECT_EQ(CIMTMmt::m_mask, compound->m_imageMask.Ptr());
    ASSERT_EQ(CAutoTraceComputeEngine::m_maskWidth, kWidth);
    const std::uint8_t* mask = compound->m_imageMask.Ptr();
    ASSERT_NE(mask, nullptr);
    // A point in the middle of the scanned sector must be inside the mask, and the top left
    // corner, which the sector doesn't cover, outside.
    const auto [x, y] = pixelOf(lines() / 2, samples() / 2);
    EXPECT_EQ(mask[y * kWidth + x], 255);
    EXPECT_EQ(mask[0], 0);
}

TEST_F(CompoundDisplayTest, TheLeftRightFlipDrawsTheImageMirrored)
{
    auto* pixels = reinterpret_cast<std::uint32_t*>(compound->m_imageBuffer.Ptr());
    // Each column gets its own grey, so a drawn pixel tells which column it came from. This holds
    // for widths up to 256, as column 256 would need more than 24 bits.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = static_cast<std::uint32_t>(x) * 0x010101u;
    for (int flip : {0, 1}) {
        variables.setInt("Image Flip", flip);
        compound->Update(false);
        Canvas canvas(kWidth, kHeight);
        compound->Draw(&canvas.dc);
        // With the flip on, column 0 must show the last column and column 7 the one at kWidth - 8.
        for (int x : {0, 7, kWidth - 1})
            EXPECT_EQ(canvas.dc.GetPixel(x, 50), static_cast<std::uint32_t>(flip ? kWidth - 1 - x : x) * 0x010101u)
                << flip << " " << x;
    }
}
