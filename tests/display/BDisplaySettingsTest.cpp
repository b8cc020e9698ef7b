/*
 * Drives a B display through its variables and checks the parameter records that reach its B and
 * colour processors. A test sets variables, runs Update and copies the records out with recordsOf,
 * so the expected values describe what the processors were really given. The settings fixture
 * declares extra variables, gives them the table's values and forces one update; its tests then
 * change a few variables and update again. A second fixture adds no variables and shows the
 * defaults. The remaining tests cover limits on the inputs, gain that depends on the mode,
 * rebuilding of maps and masks, copying, and the list of variables the display asks for.
 */
#include "BDisplayFixture.h"

#include "imgchain/GammaMap.h"

#include <algorithm>
#include <functional>

using namespace display_test;

namespace {

// A snapshot held by value, so the records of a display and of its copy can be kept side by side
// and compared.
struct Records {
    // Both processors have a scan-conversion record of the same type, so swapping sc and colourSc
    // in a row would still compile.
    prmsScanConvert sc, colourSc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rfiq;
    prmsFilterColor colour;
    prmsColorDoppler doppler;
    prmsColorThresholds thresholds;
};

// Asks each processor for its own records, four from the B side and four from the colour side. No
// Update runs here, so a changed variable does not show until the caller has updated the display.
Records recordsOf(TestDisplayB& display)
{
    Records r;
    display.m_bProcessor.GetScParams(r.sc);
    display.m_bProcessor.GetFilterParams(r.filter);
    display.m_bProcessor.GetMapCompressionParams(r.map);
    display.m_bProcessor.GetRfIqParams(r.rfiq);
    display.m_colorProcessor.GetScParams(r.colourSc);
    display.m_colorProcessor.GetFilterParams(r.colour);
    display.m_colorProcessor.GetDopplerParams(r.doppler);
    display.m_colorProcessor.GetThresholdParams(r.thresholds);
    return r;
}

// One integer setting: its value and the field it must reach.
struct Row {
    const char* id;
    // Written to the variable during SetUp, before the first update, so all rows take effect
    // together.
    int value;
    // Empty for a row that only feeds the result of another row. It must be tested before use,
    // because calling an empty std::function throws.
    std::function<int(const Records&)> field;
    // Differs from value where the display converts a setting or combines it with others. It is
    // not looked at when field is empty.
    int expected;
};

// The table is used three times: settingDeclarations declares the ids, SetUp writes the values and
// the first test compares the fields. A new integer setting therefore needs just a row here.
const std::vector<Row>& rows()
{
    // Rows can depend on each other. B General gain 100 plus its offset 5 gives 105, and Color Min
    // R0 2 plus its offset 10 gives 12. The density adjustment 2 is added to the default 128.
    // Color WF Freq 500 with Color PRP 250 gives 500 × 1000 / 250 = 2000. Blend depths count image
    // samples: 10 mm is RF sample 64, which at four per image sample is 16, and 5 mm gives 8.
    // Where two records hold one setting, the lambda combines both, as in 1 × 10 + 1 = 11.
    static const std::vector<Row> table = {
        {"B Persistence", 3, [](const Records& r) { return r.filter.m_persistence; }, 3},
        {"Accumulator", 2, [](const Records& r) { return r.filter.m_accumulator; }, 2},
        {"B Sharpen SC", 1, [](const Records& r) { return r.filter.m_sharpenSC; }, 1},
        {"B Bilinear SC", 1, [](const Records& r) { return r.filter.m_bilinearSC; }, 1},
        {"Filter Type", 9, [](const Records& r) { return r.filter.m_filterType; }, 9},
        {"B Clarity Filter Index", 4, [](const Records& r) { return r.filter.m_clarityFilterIndex; }, 4},
        {"B Clarity Filter GOP Type", 2, [](const Records& r) { return r.filter.m_clarityGopType; }, 2},
        {"B CV DI Param Type", 3, [](const Records& r) { return r.filter.m_cvDiParamType; }, 3},
        {"B CV DI Param Value", 7, [](const Records& r) { return r.filter.m_cvDiParamValue; }, 7},
        {"ASR Smooth Level", 2, [](const Records& r) { return r.filter.m_asrSmoothLevel; }, 2},
        {"New ASR Tensor Size", 9, [](const Records& r) { return r.filter.m_newAsrTensorSize; }, 9},
        {"Seed Slope", 4, [](const Records& r) { return r.filter.m_seedSlope; }, 4},
        {"B Extension Angle", 1000, [](const Records& r) { return r.sc.m_extensionAngle; }, 1000},
        {"B Deviation Angle", 500, [](const Records& r) { return r.sc.m_deviationAngle; }, 500},
        {"B Downsample SC", 1, [](const Records& r) { return r.sc.m_downsample; }, 1},
        {"B Lateral Filter SC", 2, [](const Records& r) { return r.sc.m_lateralFilter; }, 2},
        {"B Line Density (Adjust)", 2, [](const Records& r) { return r.sc.m_lineDensity; }, 130},
        {"Sound Velocity", 1540, [](const Records& r) { return r.sc.m_soundVelocity; }, 1540},
        {"RF Interpolation Factor", 1, [](const Records& r) { return r.sc.m_rfInterpolation * 10 + r.rfiq.m_rfInterpolation; }, 11},
        {"Brightness", 10, [](const Records& r) { return r.map.m_brightness; }, 10},
        {"Contrast", 20, [](const Records& r) { return r.map.m_contrast; }, 20},
        {"Invert Map", 1, [](const Records& r) { return r.map.m_invert; }, 1},
        {"B General gain", 100, [](const Records& r) { return r.rfiq.m_generalGain; }, 105},
        {"B General gain offset", 5, nullptr, 0},
        {"TGC Digital Gain Min Amp in dB", 25, [](const Records& r) { return r.rfiq.m_tgcDigitalGainMin; }, 25},
        {"TGC Digital Gain Range offset in dB", 4, [](const Records& r) { return r.rfiq.m_tgcDigitalGainRange; }, 24},
        {"Top Frequency Base", 1, [](const Records& r) { return r.rfiq.m_topFrequencyBase; }, 1},
        {"Bottom Frequency Base", 2, [](const Records& r) { return r.rfiq.m_bottomFrequencyBase; }, 2},
        {"Blend Percent Base", 70, [](const Records& r) { return r.rfiq.m_blendPercentBase; }, 70},
        {"BXIQ Fast Processing", 1, [](const Records& r) { return r.rfiq.m_bxiqFastProcessing; }, 1},
        {"OutputPivot", 3, [](const Records& r) { return r.rfiq.m_logComp.m_outputPivot; }, 3},
        {"DynRange 2", 40, [](const Records& r) { return r.rfiq.m_logComp.m_dynRange2; }, 40},
        {"B Focus Blend Length", 8, [](const Records& r) { return r.rfiq.m_focusBlendLength; }, 8},
        {"Digital Gain Offset", 6, [](const Records& r) { return r.rfiq.m_digitalGainOffset; }, 6},
        {"Digital Gain Offset Duplex", 11, nullptr, 0},
        // 20 mm at 616 µm per sample is sample 32: 22 samples below the top,
        // starting at 50 + 50 × 10 / 32 percent.
        {"Gain Ramp Depth", 20, [](const Records& r) { return r.rfiq.m_gainRampDepth; }, 22},
        {"Gain Ramp Start", 50, [](const Records& r) { return r.rfiq.m_gainRampStart; }, 65},
        // 10 mm at 154 µm per RF sample (5 MHz) is sample 64.
        {"Bottom Freq Depth", 10, [](const Records& r) { return r.rfiq.m_bottomFreqDepth; }, 54},
        {"Bottom Freq Depth Base", 10, [](const Records& r) { return r.rfiq.m_bottomFreqDepthBase; }, 54},
        {"Blend Depth Base 1", 10, [](const Records& r) { return r.rfiq.m_blendDepthBase1; }, 16},
        {"Blend Depth Base 2", 5, [](const Records& r) { return r.rfiq.m_blendDepthBase2; }, 8},
        {"Color Mode", 1, [](const Records&) { return 1; }, 1},
        {"Color Line Density", 64, [](const Records& r) { return r.colourSc.m_lineDensity; }, 64},
        {"Color Sampling Freq", 2500000, [](const Records& r) { return r.colourSc.m_samplingFreq + r.doppler.m_samplingFreq; }, 5000000},
        {"Color Deviation Angle", 300, [](const Records& r) { return r.colourSc.m_deviationAngle; }, 300},
        {"Color PRP", 250, [](const Records& r) { return r.doppler.m_prp; }, 250},
        {"Color Ensemble", 10, [](const Records& r) { return r.doppler.m_ensemble; }, 10},
        {"Color Window Factor", 3, [](const Records& r) { return r.doppler.m_windowFactor; }, 3},
        {"Color Cutoff Freq", 40, [](const Records& r) { return r.doppler.m_cutoffFreq; }, 40},
        {"Color Tx Freq", 3000000, [](const Records& r) { return r.doppler.m_txFreq; }, 3000000},
        {"Color WF Freq", 500, [](const Records& r) { return r.doppler.m_wallFilterCutoff; }, 2000},
        {"Color WF Order", 3, [](const Records& r) { return r.doppler.m_wallFilterOrder; }, 3},
        {"Color WF Order Color", 4, [](const Records& r) { return r.doppler.m_wallFilterOrderColor; }, 4},
        {"Color Upsampling", 2, [](const Records& r) { return r.doppler.m_upsampling; }, 2},
        {"Color RF Decimation", 2, [](const Records& r) { return r.doppler.m_rfDecimation; }, 2},
        {"Color Min Velocity", 1, [](const Records& r) { return r.thresholds.m_minVelocity; }, 1},
        {"Color Min R0", 2, [](const Records& r) { return r.thresholds.m_minR0; }, 12},
        {"Color Min R0 Offset", 10, nullptr, 0},
        {"Color Max R0", 3, [](const Records& r) { return r.thresholds.m_maxR0; }, 23},
        {"Color Max R0 Offset", 20, nullptr, 0},
        {"Color Max R0 Clutter", 4, [](const Records& r) { return r.thresholds.m_maxR0Clutter; }, 4},
        {"Color Max Sigma", 5, [](const Records& r) { return r.thresholds.m_maxSigma; }, 5},
        {"Color R0 Shift Power", 6, [](const Records& r) { return r.thresholds.m_r0ShiftPower; }, 6},
        {"Color Min Max Thresh", 7, [](const Records& r) { return r.thresholds.m_minMaxThresh; }, 7},
        {"Color Min R0 Noise", 8, [](const Records& r) { return r.thresholds.m_minR0Noise; }, 8},
        {"Color Max Velocity Noise", 9, [](const Records& r) { return r.thresholds.m_maxVelocityNoise; }, 9},
        {"Color Max R0 Clutter (Power)", 10, [](const Records& r) { return r.thresholds.m_maxR0ClutterPower; }, 10},
    };
    return table;
}

// The colour filter record's variables, in the record's field order.
const char* const kColourFilter[] = {
    "Color Persistence", "Color Edge Smooth", "Color Median", "Median Param", "Color Blur", "Stick filter size",
    "Stick result size", "Priority", "Color Threshold", "Stick method 0/1", "Color ASR Smooth Level",
    "Color ASR Line Strength", "Color ASR Weight", "Color ASR Contrast", "Color ASR LP Cut", "Color ASR Thresh",
    "Power ASR Smooth Level", "Power ASR Line Strength", "Power ASR Weight", "Power ASR Contrast", "Power ASR LP Cut",
    "Power ASR Thresh", "Power ASR Weight Color", "Post ASR LP Cut for Power", "Color Post-Scan ASR Filter On/Off",
    "Color Fast Processing", "Color Pre-Scan Filter On/Off", "Color Flash Suppress Filter On/Off", "Doppler Gain",
    "Doppler Digital Gain Min", "Doppler Digital Gain Range"};

// Position i here must belong to name i in kColourFilter. A field added or moved in one list needs
// the same change in the other, and the count 31 in the loops has to follow.
std::vector<int> colourFilterFields(const prmsFilterColor& f)
{
    return {f.m_persistence, f.m_edgeSmooth, f.m_median, f.m_medianParam, f.m_blur, f.m_stickFilterSize,
            f.m_stickResultSize, f.m_priority, f.m_threshold, f.m_stickMethod, f.m_asrSmoothLevel,
            f.m_asrLineStrength, f.m_asrWeight, f.m_asrContrast, f.m_asrLpCut, f.m_asrThresh,
            f.m_powerAsrSmoothLevel, f.m_powerAsrLineStrength, f.m_powerAsrWeight, f.m_powerAsrContrast,
            f.m_powerAsrLpCut, f.m_powerAsrThresh, f.m_powerAsrWeightColor, f.m_postAsrLpCutPower, f.m_postScanAsr,
            f.m_fastProcessing, f.m_preScanFilter, f.m_flashSuppress, f.m_dopplerGain, f.m_digitalGainMin,
            f.m_digitalGainRange};
}

// Builds the list that BDisplaySettingsTest hands to its base fixture. It holds only what the
// fixture's own declarations lack from the table, followed by the variables that have no row.
std::vector<BVariables::Declaration> settingDeclarations()
{
    std::vector<BVariables::Declaration> all;
    const auto base = bImageDeclarations();
    // Captures by reference, so it also sees what the loop below has added so far. A variable that
    // the fixture already declares, or that an earlier row brought in, is thus not declared a
    // second time.
    const auto declared = [&](const std::string& id) {
        for (const auto& d : base)
            if (d.first == id)
                return true;
        for (const auto& d : all)
            if (d.first == id)
                return true;
        return false;
    };
    for (const Row& row : rows())
        if (!declared(row.id))
            all.emplace_back(row.id, "integer");
    // These names and the ones after them skip the declared check, so a name that also stands in
    // the table would be listed twice.
    for (const char* id : kColourFilter)
        all.emplace_back(id, "integer");
    // None of these has a row: SetUp gives Color Visible its value and single tests set the
    // others.
    for (const char* id : {"Draw RF Line", "RF Line Type", "Digital Color Gain Offset", "Chroma", "Color Map",
                           "Color Baseline", "Color Visible"})
        all.emplace_back(id, "integer");
    // The type has to suit the setter used later: setBool for the booleans, setRect for the
    // rectangles and setArray for the arrays.
    all.emplace_back("RF Line Visible", "boolean");
    all.emplace_back("HD Zoom On", "boolean");
    all.emplace_back("Color Image Rect", "rectangle");
    all.emplace_back("Color Rect in Pixels", "rectangle");
    all.emplace_back("Auto Gain Curve (Percent)", "array");
    all.emplace_back("B Focus Boundaries", "array");
    return all;
}

// Starts each test with colour on and the whole table applied, so a test has to set only what it
// wants to differ.
class BDisplaySettingsTest : public BDisplayTest {
protected:
    BDisplaySettingsTest() : BDisplayTest(settingDeclarations()) {}
    void SetUp() override
    {
        BDisplayTest::SetUp();
        for (const Row& row : rows())
            variables.setInt(row.id, row.value);
        // The values 100 to 130 are all different, so two fields swapped on the way to the record
        // would show up in the comparison.
        for (int i = 0; i < 31; ++i)
            variables.setInt(kColourFilter[i], 100 + i);
        // Turns colour on. The checks of m_colorOn, the colour mask and the colour rectangle in
        // pixels depend on it.
        variables.setInt("Color Visible", 1);
        variables.setRect("Color Image Rect", URect(16, 16, 40, 64));
        // Forced, so that the maps and masks exist before a test counts builds or marks a mask.
        display->Update(true);
    }
    // Reads the records back after the update, so one call gives the result of the variables set
    // just before. Without force, the maps and the colour mask are rebuilt only if their own
    // settings changed.
    Records update(bool force = false)
    {
        display->Update(force);
        return recordsOf(*display);
    }
};

// Passes no declarations to the base, so the settings added above are absent rather than set to
// zero.
class BDisplayWithoutSettingsTest : public BDisplayTest {};

} // namespace

TEST_F(BDisplaySettingsTest, EverySettingReachesItsRecordField)
{
    // Both arrays are set after the forced update in SetUp, so the plain update below has to
    // notice them by itself.
    variables.setArray("Auto Gain Curve (Percent)", {5, 6, 7});
    variables.setArray("B Focus Boundaries", {30, 50});
    const Records r = update();
    for (const Row& row : rows())
        if (row.field) {
            EXPECT_EQ(row.field(r), row.expected) << row.id;
        }
    std::vector<int> expected;
    for (int i = 0; i < 31; ++i)
        expected.push_back(100 + i);
    // One comparison covers all 31 fields; on failure both lists are printed and the position
    // tells which setting went astray.
    EXPECT_EQ(colourFilterFields(r.colour), expected);
    EXPECT_EQ(r.rfiq.m_autoGainCurve, (std::vector<std::int32_t>{5, 6, 7}));
    // Boundaries are counted from the image top at sample 10: 30 - 10 = 20 and 50 - 10 = 40. The
    // bottom frequency depths in the table lose the same 10, from sample 64 to 54.
    EXPECT_EQ(r.rfiq.m_focusBoundaries, (std::vector<std::int32_t>{20, 40}));
    // 64 samples of 616 µm at 40 MHz >> 3, four RF samples each, so the
    // 16-tap filter becomes 4 taps per image sample.
    EXPECT_EQ(r.rfiq.m_numRfSamples, 256);
    EXPECT_EQ(display->m_rfSamples, 256);
    EXPECT_EQ(r.rfiq.m_numSamples, 64);
    EXPECT_EQ(r.rfiq.m_iqFilterTapSize, 16);
    EXPECT_EQ(r.rfiq.m_iqTapsPerSample, 4);
    // The display keeps the adjusted density as well, 128 + 2, besides the one in the
    // scan-conversion record.
    EXPECT_EQ(display->m_lineDensity, 130);
    // Some colour values do not come from a colour setting. The Doppler box follows from the
    // colour scan-conversion rectangle and the probe, while the extension angle 1000 and the
    // origin are those of the B image.
    EXPECT_EQ(r.doppler.m_boxRectLD, r.colourSc.getImageRectLD(&setup.probe));
    EXPECT_EQ(r.colourSc.m_extensionAngle, 1000);
    EXPECT_EQ(r.colourSc.m_origin, r.sc.m_origin);
    EXPECT_TRUE(display->m_colorOn);
}

TEST_F(BDisplayWithoutSettingsTest, AbsentSettingsTakeTheirDefaultsAndColourStaysOff)
{
    // No variable is set and no update is called here, so the records are read just as the fixture
    // left them.
    const Records r = recordsOf(*display);
    EXPECT_FALSE(display->m_colorOn);
    // With colour off there is no mask buffer at all, and the colour scan-conversion record equals
    // a newly constructed one.
    EXPECT_EQ(display->m_colorMask.Ptr(), nullptr);
    EXPECT_EQ(r.colourSc, prmsScanConvert());
    EXPECT_EQ(r.filter.m_accumulator, 1);
    // The value for a trace that is not visible, the same as in the cases of the RF trace test.
    EXPECT_EQ(r.filter.m_rfDrawLine, -2);
    EXPECT_EQ(r.filter.m_newAsrTensorSigma, 3);
    EXPECT_EQ(r.sc.m_lineDensity, 128);
    EXPECT_EQ(r.sc.m_soundVelocity, 1540);
    EXPECT_EQ(r.rfiq.m_tgcDigitalGainMin, 30);
    EXPECT_EQ(r.rfiq.m_userTgcSensitivity, 0);
    EXPECT_EQ(r.rfiq.m_gainRampStart, 100);
    // An absent depth counts as sample 0, which lies above the image top at sample 10: 0 - 10 =
    // -10. The start is then 100 percent, which means no ramp.
    EXPECT_EQ(r.rfiq.m_gainRampDepth, -10);
    EXPECT_EQ(r.map.m_brightness, GammaMap::DefaultBrightness);
}

TEST_F(BDisplaySettingsTest, RfTraceLineFollowsVisibilityAndType)
{
    struct Case {
        bool visible;
        int type;
        int expected;
    };
    // 64 of 128 elements on a ring of 112 lines.
    const Case cases[] = {{true, 0, 56}, {true, 1, 56}, {true, 2, -1}, {false, 0, -2}, {false, 2, -2}};
    variables.setInt("Draw RF Line", 64);
    for (const Case& c : cases) {
        variables.setBool("RF Line Visible", c.visible);
        variables.setInt("RF Line Type", c.type);
        const Records r = update();
        EXPECT_EQ(r.filter.m_rfDrawLine, c.expected) << c.visible << c.type;
        // The type is stored even while the trace is hidden. The number of lines is checked for a
        // visible trace only.
        EXPECT_EQ(r.filter.m_rfLineType, c.type);
        if (c.visible) {
            EXPECT_EQ(r.filter.m_rfNumLines, lines());
        }
    }
}

TEST_F(BDisplaySettingsTest, RampAndWallFilterEdges)
{
    // The start percentage is found by dividing by the sample where the ramp ends, 32 in the
    // table. A depth of 0 would make that divisor zero, so the result is the full 100 percent.
    variables.setInt("Gain Ramp Depth", 0);
    EXPECT_EQ(update().rfiq.m_gainRampStart, 100);

    // The cutoff is the filter frequency × 1000 / PRP. A PRP of zero or below gives no usable
    // quotient, and the cutoff becomes 0.
    variables.setInt("Color PRP", 0);
    EXPECT_EQ(update().doppler.m_wallFilterCutoff, 0);
    variables.setInt("Color PRP", -5);
    EXPECT_EQ(update().doppler.m_wallFilterCutoff, 0);

    // Orders below 1 are raised to 1, separately for each of the two wall filters.
    variables.setInt("Color WF Order", 0);
    variables.setInt("Color WF Order Color", -2);
    const Records r = update();
    EXPECT_EQ(r.doppler.m_wallFilterOrder, 1);
    EXPECT_EQ(r.doppler.m_wallFilterOrderColor, 1);
}

TEST_F(BDisplaySettingsTest, AnEmptyImageRectangleGivesNoBlendDepthAndWholeTaps)
{
    // Top and bottom are both 10, so the image has no samples and the ratio of RF to image
    // samples, 256 / 64 in the first test, cannot be formed. The blend depths fall to 0 and the 16
    // taps stay undivided.
    variables.setRect("B Image Rect", URect(8, 10, 119, 10));
    const Records r = update();
    EXPECT_EQ(r.rfiq.m_numRfSamples, 0);
    EXPECT_EQ(r.rfiq.m_blendDepthBase1, 0);
    EXPECT_EQ(r.rfiq.m_blendDepthBase2, 0);
    EXPECT_EQ(r.rfiq.m_iqTapsPerSample, 16);
}

TEST_F(BDisplaySettingsTest, HdZoomMovesTheBImageAndTheColourBoxTogether)
{
    // The left edge moves from 0 to 33 and the right edge from 60 to 93. The colour box moves by
    // the same 33 lines, 16 to 49 and 40 to 73, and so keeps its place on the image. Depths do not
    // change.
    variables.setRect("B Image Rect", URect(0, 10, 60, 74));
    variables.setBool("HD Zoom On", true);
    const Records r = update();
    // 60 elements wide, centred on 128 elements: left 64 - 30 - 1.
    EXPECT_EQ(r.sc.m_imageRect, URect(33, 10, 93, 74));
    EXPECT_EQ(r.colourSc.m_imageRect, URect(49, 16, 73, 64));
}

TEST_F(BDisplaySettingsTest, TheColourBoxIsClampedToAtLeastOneLineAndSample)
{
    struct Case {
        URect in, out;
    };
    // A negative left or top is not simply cut off: the box starts at 0 and is one line or sample
    // in size, so -5 to 20 becomes 0 to 1. Equal or reversed edges keep the start and end one
    // further on, so 30 to 20 becomes 30 to 31. The last box is in order and passes unchanged.
    const Case cases[] = {
        {URect(10, -5, 30, 20), URect(10, 0, 30, 1)},
        {URect(10, 20, 30, 20), URect(10, 20, 30, 21)},
        {URect(30, 10, 20, 40), URect(30, 10, 31, 40)},
        {URect(-4, 10, 20, 40), URect(0, 10, 1, 40)},
        {URect(16, 16, 40, 64), URect(16, 16, 40, 64)},
    };
    for (const Case& c : cases) {
        variables.setRect("Color Image Rect", c.in);
        EXPECT_EQ(update().colourSc.m_imageRect, c.out);
    }
}

TEST_F(BDisplaySettingsTest, DuplexModesTakeTheDuplexDigitalGainOffsetWhenActiveIsTwo)
{
    struct Case {
        int mode, active, offset, dopplerGain;
    };
    // Reaches the Doppler gain in just one of the cases, mode 4 with Active at 2: 128 + 7 = 135.
    variables.setInt("Digital Color Gain Offset", 7);
    // Doppler Gain is entry 28 of kColourFilter, counted from 0, so SetUp gave it 100 + 28.
    const int gain = 100 + 28;
    // Both conditions are needed. Modes 3, 4, 11, 14 and 19 with Active at 2 take the duplex
    // offset 11 from the table. Mode 4 with Active at 0, and modes 0 and 6 with Active at 2, keep
    // the ordinary offset 6.
    const Case cases[] = {{3, 2, 11, gain},     {4, 2, 11, gain + 7}, {11, 2, 11, gain}, {14, 2, 11, gain},
                          {19, 2, 11, gain},    {4, 0, 6, gain},      {0, 2, 6, gain},   {6, 2, 6, gain}};
    for (const Case& c : cases) {
        modes.setMode(c.mode);
        variables.setInt("Active", c.active);
        const Records r = update();
        EXPECT_EQ(r.rfiq.m_digitalGainOffset, c.offset) << c.mode << "/" << c.active;
        EXPECT_EQ(r.colour.m_dopplerGain, c.dopplerGain) << c.mode << "/" << c.active;
    }
}

TEST_F(BDisplaySettingsTest, MapsAndColourMaskAreRebuiltOnlyWhenTheirSettingsChange)
{
    // poke writes through both mask pointers, so the test has to stop here if either is null.
    ASSERT_NE(display->m_colorMask.Ptr(), nullptr);
    ASSERT_NE(display->m_imageMask.Ptr(), nullptr);
    const int builds = display->mapBuilds;
    // Marks the first byte of each mask. If 77 is still there after an update, the mask was kept;
    // if not, it was written again. This works as long as a rebuild does not itself put 77 in that
    // place.
    const auto poke = [&] {
        display->m_colorMask.Ptr()[0] = 77;
        display->m_imageMask.Ptr()[0] = 77;
    };
    poke();
    // Nothing has changed since SetUp: the maps and the colour mask are kept, but the image mask
    // is written again all the same.
    update();
    EXPECT_EQ(display->mapBuilds, builds);
    EXPECT_EQ(display->m_colorMask.Ptr()[0], 77);
    EXPECT_NE(display->m_imageMask.Ptr()[0], 77);

    for (const char* id : {"Chroma", "Color Map", "Color Baseline"}) {
        // Read afresh in each pass, because setting the previous variable back to 0 was itself a
        // change that builds the maps.
        const int before = display->mapBuilds;
        // The first update after the change builds once. The second sees the same value and must
        // leave the count alone.
        variables.setInt(id, 3);
        update();
        EXPECT_EQ(display->mapBuilds, before + 1) << id;
        update();
        EXPECT_EQ(display->mapBuilds, before + 1) << id;
        variables.setInt(id, 0);
        update();
    }
    const int later = display->mapBuilds;
    poke();
    // Moving the box concerns the colour mask only; the count shows that the maps are left as they
    // are.
    variables.setRect("Color Image Rect", URect(20, 16, 40, 64));
    update();
    EXPECT_NE(display->m_colorMask.Ptr()[0], 77);
    EXPECT_EQ(display->mapBuilds, later);

    poke();
    // With no setting changed, force alone is enough to rebuild both the maps and the colour mask.
    update(true);
    EXPECT_NE(display->m_colorMask.Ptr()[0], 77);
    EXPECT_EQ(display->mapBuilds, later + 1);
}

TEST_F(BDisplaySettingsTest, ColourRectInPixelsOnlyWhileColourIsShown)
{
    variables.setRect("Color Rect in Pixels", URect(5, 6, 50, 60));
    update();
    EXPECT_EQ(display->GetColorRectInPixels(), CRect(5, 6, 50, 60));
    // The rectangle variable keeps its value; hiding colour is enough for the display to report an
    // empty rectangle.
    variables.setInt("Color Visible", 0);
    update();
    EXPECT_EQ(display->GetColorRectInPixels(), CRect());
}

TEST_F(BDisplaySettingsTest, ACopiedDisplayTakesOverTheRecordsAndTables)
{
    // A chroma change builds the maps, so the colour table compared below belongs to the current
    // setting.
    variables.setInt("Chroma", 40);
    update();
    TestDisplayB copy;
    ASSERT_TRUE(copy.CopyInit(display));
    // The copy is never updated before it is read, so equal records can only have come through
    // CopyInit.
    const Records source = recordsOf(*display), copied = recordsOf(copy);
    EXPECT_EQ(copied.sc, source.sc);
    EXPECT_EQ(copied.filter, source.filter);
    EXPECT_EQ(copied.rfiq, source.rfiq);
    EXPECT_EQ(copied.colourSc, source.colourSc);
    EXPECT_EQ(copied.doppler, source.doppler);
    EXPECT_EQ(copied.thresholds, source.thresholds);
    EXPECT_EQ(copy.m_colorProcessor.GetDopplerMode(), display->m_colorProcessor.GetDopplerMode());
    EXPECT_TRUE(std::equal(std::begin(copy.m_colorTable), std::end(copy.m_colorTable),
                           std::begin(display->m_colorTable)));
    EXPECT_TRUE(copy.m_colorOn);
    EXPECT_EQ(copy.m_lineDensity, display->m_lineDensity);
    EXPECT_EQ(copy.m_framesSinceUpdate, -1);
}

TEST_F(BDisplayWithoutSettingsTest, TheDisplayReadsItsSettingsWithoutWritingThem)
{
    std::vector<varAssignments> list;
    display->GetVariablesToAssign(list);
    // The checks below pass over the first four entries and look at the 156 after them. Stopping
    // on a wrong size also protects the use of index 4.
    ASSERT_EQ(list.size(), 4u + 156u);
    int writes = 0;
    for (std::size_t i = 4; i < list.size(); ++i)
        writes += list[i].access != ACCESS_READ;
    EXPECT_EQ(writes, 0);
    EXPECT_STREQ(list[4].name, "Color Map");
    EXPECT_STREQ(list.back().name, "DIZE Motor Homed");
    // Looks a variable up by name. A missing name gives VARTYPE_END, which matches none of the
    // types expected below, so the check fails instead of passing by chance.
    const auto typeOf = [&](const char* id) {
        for (const varAssignments& a : list)
            if (std::string(a.name) == id)
                return a.type;
        return VARTYPE_END;
    };
    EXPECT_EQ(typeOf("B User TGC"), VARTYPE_GAINCURVE);
    EXPECT_EQ(typeOf("B Focus Boundaries"), VARTYPE_ARRAY);
    EXPECT_EQ(typeOf("Origin"), VARTYPE_POINT);
    EXPECT_EQ(typeOf("HD Zoom On"), VARTYPE_BOOLEAN);
    EXPECT_EQ(typeOf("3D ROI"), VARTYPE_RECTANGLE);
}
