/*
 * Checks how a B display turns its variables into the parameter records that its B and colour
 * processors keep. The tests with variables declare them, set some, initialize a display on the
 * address of the assigned values and call UpdateParams, then copy the records out to compare.
 * Since the display holds that address, a value set later counts from the next UpdateParams, and
 * some tests step one display through several values this way. Table-driven checks cover the
 * fields that take one variable each, and the explicit ones cover fields that are added up,
 * converted or divided.
 */
#include "LumboFixture.h"

#include "imgchain/GammaMap.h"
#include "imgchain/prmsColorDoppler.h"
#include "imgchain/prmsColorThresholds.h"
#include "imgchain/prmsFilterColor.h"
#include "imgchain/prmsRFIQ.h"
#include "lumbo/CDisplayB.h"
#include "lumbo/RfIqFields.h"
#include "sysutil/SyntheticProbe.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

using namespace lumbo_test;
using lumbo::CDisplayB;

namespace {

// A copy of the parameter records at the moment of construction. It does not follow the display,
// so a new one has to be taken after each UpdateParams.
struct Records {
    prmsScanConvert sc;
    prmsFilterB filter;
    prmsMapB map;
    prmsRFIQ rf;
    prmsScanConvert colourSc;
    prmsFilterColor colourFilter;
    prmsColorDoppler doppler;
    prmsColorThresholds thresholds;

    explicit Records(const CDisplayB& display)
    {
        const BProcessor& b = display.GetBProcessor();
        b.GetScParams(sc);
        b.GetFilterParams(filter);
        b.GetMapCompressionParams(map);
        b.GetRfIqParams(rf);
        const ColorProcessor& c = display.GetColorProcessor();
        c.GetScParams(colourSc);
        c.GetFilterParams(colourFilter);
        c.GetDopplerParams(doppler);
        c.GetThresholdParams(thresholds);
    }
};

// The integer names come from the lookup tables themselves, so a row added to one of these tables
// is declared here without an edit. Names that the tests set one by one, and those of other types,
// are listed by hand.
std::vector<Variables::Declaration> allBVariables()
{
    auto declarations =
        integersOf(CDisplayB::ScanTable(), CDisplayB::FilterTable(), CDisplayB::RfIqTable(),
                   CDisplayB::ColorScanTable(), CDisplayB::ColorFilterTable(), CDisplayB::ColorDopplerTable(),
                   CDisplayB::ColorThresholdTable(), lumbo::CDisplay::AsrTable(),
                   lumbo::RfIqFields::SharedBTable(), lumbo::RfIqFields::GainTable());
    for (const char* name : {"Color Mode", "B Line Density", "B Line Density (Adjust)", "Brightness",
                             "Color Min R0", "Color Min R0 Offset", "Color Max R0", "Color Max R0 Offset",
                             "iqFilterTapSize", "Bottom Freq Depth", "Blend Depth Base 1"})
        declarations.emplace_back(name, "integer");
    declarations.emplace_back("B Image Rect", "rectangle");
    declarations.emplace_back("B Focus Boundaries", "array");
    declarations.emplace_back("Auto Gain Curve (Percent)", "array");
    declarations.emplace_back("B User TGC", "gaincurve");
    declarations.emplace_back("Microns", "point");
    return declarations;
}

} // namespace

class BDisplayParamsTest : public LumboTest {};

TEST_F(BDisplayParamsTest, EveryTableVariableReachesItsField)
{
    Variables vars(allBVariables());
    setAll(vars, CDisplayB::ScanTable());
    setAll(vars, CDisplayB::FilterTable());
    setAll(vars, CDisplayB::RfIqTable());
    setAll(vars, lumbo::RfIqFields::SharedBTable());
    setAll(vars, lumbo::RfIqFields::GainTable());
    setAll(vars, CDisplayB::ColorScanTable());
    setAll(vars, CDisplayB::ColorFilterTable());
    setAll(vars, CDisplayB::ColorDopplerTable());
    setAll(vars, CDisplayB::ColorThresholdTable());
    setAll(vars, lumbo::CDisplay::AsrTable());
    vars.setInt("Color Mode", 1);
    vars.setInt("B Line Density", 100);
    vars.setInt("B Line Density (Adjust)", 7);
    vars.setInt("Brightness", 41);
    vars.setInt("Color Min R0", 30);
    vars.setInt("Color Min R0 Offset", -4);
    vars.setInt("Color Max R0", 60);
    vars.setInt("Color Max R0 Offset", 5);
    vars.set("Microns", UPoint(210, 220));
    vars.set("B User TGC", UGainCurve(3));
    vars.set("Auto Gain Curve (Percent)", std::vector<int>{90, 80});

    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    ASSERT_TRUE(display.UpdateParams());
    ASSERT_TRUE(display.IsColorOn());
    const Records r(display);

    // The last argument chooses what is expected: true the values that setAll gave the table's
    // variables, false the table's defaults, as in the next test.
    expectFields(r.sc, CDisplayB::ScanTable(), true);
    expectFields(r.filter, CDisplayB::FilterTable(), true);
    expectFields(r.filter, lumbo::CDisplay::AsrTable(), true);
    expectFields(r.rf, CDisplayB::RfIqTable(), true);
    expectFields(r.rf, lumbo::RfIqFields::SharedBTable(), true);
    expectFields(r.rf, lumbo::RfIqFields::GainTable(), true);
    expectFields(r.colourFilter, CDisplayB::ColorFilterTable(), true);
    expectFields(r.thresholds, CDisplayB::ColorThresholdTable(), true);
    expectFields(r.colourSc, CDisplayB::ColorScanTable(), true);
    // The wall filter orders are read as they come when they are 1 or more.
    expectFields(r.doppler, CDisplayB::ColorDopplerTable(), true);

    // A base value and its adjustment are added: 100 + 7 = 107 for the line density, and below 30
    // - 4 = 26 and 60 + 5 = 65 for the two R0 limits.
    EXPECT_EQ(r.sc.m_lineDensity, 107);
    EXPECT_EQ(r.sc.m_microns, UPoint(210, 220));
    EXPECT_EQ(r.map.m_brightness, 41);
    EXPECT_EQ(r.map.m_gamma, GammaMap::DefaultGamma);
    EXPECT_EQ(r.thresholds.m_minR0, 26);
    EXPECT_EQ(r.thresholds.m_maxR0, 65);
    EXPECT_EQ(r.rf.m_userTgc, UGainCurve(3));
    EXPECT_EQ(r.rf.m_autoGainCurve, (std::vector<int>{90, 80}));
    // This test sets no rectangle variable, so this is the colour box a display has without one.
    EXPECT_EQ(r.colourSc.m_imageRect, URect(16, 16, 40, 64));
    // Colour is drawn over B: at another speed of sound it would lie off the
    // tissue it came from, further the deeper it lies.
    EXPECT_EQ(r.colourSc.m_soundVelocity, r.sc.m_soundVelocity);
    // Rules out that the two speeds agree merely because both stayed at 1540 and the variable was
    // never read.
    EXPECT_NE(r.colourSc.m_soundVelocity, 1540);
}

TEST_F(BDisplayParamsTest, UnboundVariablesGiveTheDefaults)
{
    // Colour Mode is the one variable bound, so the other fields checked here have nothing but
    // their defaults to come from.
    Variables vars({{"Color Mode", "integer"}});
    vars.setInt("Color Mode", 0);
    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    ASSERT_TRUE(display.UpdateParams());
    const Records r(display);

    expectFields(r.sc, CDisplayB::ScanTable(), false);
    expectFields(r.filter, CDisplayB::FilterTable(), false);
    expectFields(r.filter, lumbo::CDisplay::AsrTable(), false);
    expectFields(r.rf, CDisplayB::RfIqTable(), false);
    expectFields(r.rf, lumbo::RfIqFields::SharedBTable(), false);
    expectFields(r.rf, lumbo::RfIqFields::GainTable(), false);
    expectFields(r.colourSc, CDisplayB::ColorScanTable(), false);
    expectFields(r.colourFilter, CDisplayB::ColorFilterTable(), false);
    expectFields(r.doppler, CDisplayB::ColorDopplerTable(), false);
    expectFields(r.thresholds, CDisplayB::ColorThresholdTable(), false);
    EXPECT_EQ(r.sc.m_lineDensity, 128);
    EXPECT_EQ(r.map.m_contrast, GammaMap::DefaultContrast);
    EXPECT_EQ(r.map.m_mapCenter, GammaMap::DefaultCenter);
    EXPECT_EQ(r.rf.m_userTgc, UGainCurve(0));
    EXPECT_TRUE(r.rf.m_autoGainCurve.empty());
    // A Color Mode of 0 does not mean off: it selects power Doppler, and -1 is the value that
    // turns colour off.
    EXPECT_EQ(display.GetColorProcessor().GetDopplerMode(), DOPPLER_POWER);
}

TEST_F(BDisplayParamsTest, DepthsAreSamplesBelowTheImageTop)
{
    Variables vars(allBVariables());
    // 64 samples at 10 MHz: 256 RF samples at 40 MHz, 4 per output sample.
    vars.set("B Image Rect", URect(0, 10, 128, 74));
    vars.setInt("B Sampling Freq", 10000000);
    vars.setInt("B RF Decimation", 0);
    vars.setInt("Sound Velocity", 1540);
    vars.setInt("iqFilterTapSize", 16);
    vars.setInt("Bottom Freq Depth", 20);
    vars.setInt("Blend Depth Base 1", 3);
    vars.set("B Focus Boundaries", std::vector<int>{30, 50});
    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    display.UpdateParams();
    const prmsRFIQ rf = Records(display).rf;

    EXPECT_EQ(rf.m_numRfSamples, 256);
    EXPECT_EQ(rf.m_numSamples, 64);
    EXPECT_EQ(rf.m_iqFilterTapSize, 16);
    // The 16 taps are divided by the RF samples per output sample: 16 / (256 / 64) = 4. Once the
    // decimation halves the RF count it is 16 / (128 / 64) = 8.
    EXPECT_EQ(rf.m_iqTapsPerSample, 4);
    // The variable is in millimetres and the conversion takes microns, so 20 becomes 20000. The
    // image top of 10 is taken off after the conversion, as a number of samples.
    EXPECT_EQ(rf.m_bottomFreqDepth, sysutil::MicronsToUSSamples(20000, 40000000, 1540) - 10);
    // The blend depth is brought from RF samples to output samples, 64 for 256, and the image top
    // is not taken off. The product has to come before the division, since 64 / 256 alone is 0 in
    // whole numbers.
    EXPECT_EQ(rf.m_blendDepthBase1, sysutil::MicronsToUSSamples(3000, 40000000, 1540) * 64 / 256);
    // The image top of 10 is taken off each boundary: 30 - 10 = 20 and 50 - 10 = 40.
    EXPECT_EQ(rf.m_focusBoundaries, (std::vector<int>{20, 40}));

    // With the decimation the RF count halves and the depths follow the
    // halved rate.
    vars.setInt("B RF Decimation", 1);
    display.UpdateParams();
    const prmsRFIQ decimated = Records(display).rf;
    EXPECT_EQ(decimated.m_numRfSamples, 128);
    EXPECT_EQ(decimated.m_iqTapsPerSample, 8);
    EXPECT_EQ(decimated.m_bottomFreqDepth, sysutil::MicronsToUSSamples(20000, 20000000, 1540) - 10);
}

TEST_F(BDisplayParamsTest, ZeroDivisorsGiveZero)
{
    // Tap size and blend depth are given values above zero, so that the zeros expected below come
    // from the missing divisor and not from an empty input.
    Variables vars(allBVariables());
    vars.setInt("iqFilterTapSize", 16);
    vars.setInt("Blend Depth Base 1", 3);
    CDisplayB display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);

    // An image rectangle without rows: nothing to divide by.
    vars.set("B Image Rect", URect(0, 10, 128, 10));
    display.UpdateParams();
    prmsRFIQ rf = Records(display).rf;
    EXPECT_EQ(rf.m_numSamples, 0);
    EXPECT_EQ(rf.m_iqTapsPerSample, 0);
    EXPECT_EQ(rf.m_blendDepthBase1, 0);

    // A sampling frequency below 1 kHz leaves no RF samples.
    vars.set("B Image Rect", URect(0, 0, 128, 64));
    vars.setInt("B Sampling Freq", 999);
    display.UpdateParams();
    rf = Records(display).rf;
    EXPECT_EQ(rf.m_numRfSamples, 0);
    EXPECT_EQ(rf.m_iqTapsPerSample, 0);
    EXPECT_EQ(rf.m_blendDepthBase1, 0);
}

TEST_F(BDisplayParamsTest, ImageRectIsCentredOverTheProbe)
{
    // The rectangle is 128 lines wide. On 192 elements it runs from 31 to 159, which leaves 31
    // elements on the left and 33 on the right, one off the even 32. On 128 elements nothing is
    // left over and it starts at 0.
    for (const auto& [elements, left] : {std::pair{128, 0}, std::pair{192, 31}}) {
        const KvzProbe probe = probeOf(2, elements, 200, 0);
        CDisplayB display;
        display.Initialize(DisplayInfo(), &probe, nullptr);
        display.UpdateParams();
        EXPECT_EQ(Records(display).sc.m_imageRect, URect(left, 0, left + 128, 128)) << elements;
    }
    // Neither Initialize nor a probe comes before this update, which still has to give a full
    // rectangle, starting at 0 for want of an array to centre on.
    CDisplayB withoutProbe;
    withoutProbe.UpdateParams();
    EXPECT_EQ(Records(withoutProbe).sc.m_imageRect, URect(0, 0, 128, 128));
}
