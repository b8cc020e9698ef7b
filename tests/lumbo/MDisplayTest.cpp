#include "LumboFixture.h"

#include "imgchain/ChromaMap.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvertSpectrum.h"
#include "lumbo/CDisplayM.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lumbo_test;
using lumbo::CDisplayM;

namespace {

// Records the lines fed to the processor.
class CountingM : public CDisplayM {
public:
    std::vector<const std::uint8_t*> lines;

protected:
    bool ProcessLine(const std::uint8_t* line) override
    {
        lines.push_back(line);
        return true;
    }
};

prmsRFIQ rfOf(const CDisplayM& display)
{
    prmsRFIQ rf;
    display.GetProcessor().GetRfIqParams(rf);
    return rf;
}

void countCall(void* user, int, int)
{
    ++*static_cast<int*>(user);
}

} // namespace

TEST(MDisplayTest, OneProcessFeedsEveryWaitingLineAndCallsBackOnce)
{
    CineRing ring(8, 64);
    for (short id = 0; id < 3; ++id)
        ring.write(id);
    CountingM display;
    ASSERT_TRUE(display.SetDimensions(64, 64));
    ASSERT_NE(display.GetProcessor().GetImage(), nullptr);
    display.AddCineBlock(&ring.block);
    int calls = 0;
    display.SetCallback(countCall, &calls);

    EXPECT_FALSE(display.Process()); // nothing fetched yet
    ASSERT_TRUE(display.ProcessNext());
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(display.lines.size(), 3u);
    EXPECT_EQ(display.lines[0], ring.block.GetData(0));
    EXPECT_EQ(display.lines[2], ring.block.GetData(2));
    EXPECT_FALSE(display.ProcessNext());
    EXPECT_TRUE(display.IsTimeStrip());
}

TEST(MDisplayTest, VariablesReachTheRecordsWithWindowRelativeDepths)
{
    std::vector<Variables::Declaration> declarations = integersOf(CDisplayM::RfIqTable());
    for (const char* name : {"Window Start Microns", "Window Size Microns", "Bottom Freq Depth", "Sampling Freq",
                             "iqFilterTapSize", "M Gamma", "Accumulator"})
        declarations.emplace_back(name, "integer");
    declarations.emplace_back("Auto Gain Curve (Percent)", "array");
    Variables vars(declarations);
    setAll(vars, CDisplayM::RfIqTable());
    vars.setInt("Window Start Microns", 10000);
    vars.setInt("Window Size Microns", 20000);
    vars.setInt("Bottom Freq Depth", 30);
    vars.setInt("Sampling Freq", 10000000);
    vars.setInt("iqFilterTapSize", 16);
    vars.setInt("M Gamma", 77);
    vars.setInt("Accumulator", 3);
    CDisplayM display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    display.UpdateParams();

    const prmsRFIQ rf = rfOf(display);
    expectFields(rf, CDisplayM::RfIqTable(), true);
    const int rfSamples = sysutil::CalcNumRFSamples(20000, 1540, 0);
    prmsScanConvertSpectrum sc;
    display.GetProcessor().GetScParams(sc);
    EXPECT_EQ(sc.m_numSamples, rfSamples / 4);
    EXPECT_EQ(rf.m_numRfSamples, rfSamples);
    EXPECT_EQ(rf.m_iqTapsPerSample, 4);
    EXPECT_EQ(rf.m_bottomFreqDepth, sysutil::MicronsToUSSamples(20000, 40000000, 1540));
    EXPECT_TRUE(rf.m_focusBoundaries.empty());
    EXPECT_EQ(rf.m_focusBlendLength, 0);
    prmsMapB map;
    display.GetProcessor().GetMapCompressionParams(map);
    EXPECT_EQ(map.m_gamma, 77);

    // The gain curve loses the samples above the window, less half the taps.
    const int offset = sysutil::MicronsToUSSamples(10000, 10000000, 1540) - 2;
    std::vector<int> curve(offset + 3);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = int(i);
    vars.set("Auto Gain Curve (Percent)", curve);
    display.UpdateParams();
    EXPECT_EQ(rfOf(display).m_autoGainCurve, (std::vector<int>{offset, offset + 1, offset + 2}));
    vars.set("Auto Gain Curve (Percent)", std::vector<int>(offset - 1, 50));
    display.UpdateParams();
    EXPECT_TRUE(rfOf(display).m_autoGainCurve.empty());
}

TEST(MDisplayTest, UnboundVariablesGiveDefaultsAndZeroDivisorsZero)
{
    Variables vars({{"Sampling Freq", "integer"}, {"iqFilterTapSize", "integer"}});
    CDisplayM display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    vars.setInt("iqFilterTapSize", 16);
    display.UpdateParams(); // "Sampling Freq" bound at 0: no rate ratio
    prmsRFIQ rf = rfOf(display);
    expectFields(rf, CDisplayM::RfIqTable(), false);
    EXPECT_EQ(rf.m_numSamples, 0);
    EXPECT_EQ(rf.m_iqTapsPerSample, 0);
    EXPECT_EQ(rf.m_tgcDigitalGainRange, 60);
    EXPECT_EQ(rf.m_userTgcSensitivity, 100);

    // 5 MHz by default: 8 RF samples per output sample over 1 mm.
    CDisplayM unbound;
    unbound.UpdateParams();
    rf = rfOf(unbound);
    EXPECT_EQ(rf.m_numRfSamples, sysutil::CalcNumRFSamples(1000, 1540, 0));
    EXPECT_EQ(rf.m_numSamples, rf.m_numRfSamples / 8);
}

TEST(MDisplayTest, ChangedTintRebuildsTheTable)
{
    Variables vars({{"M Chroma", "integer"}, {"Saturation", "integer"}, {"Hue", "integer"}});
    CDisplayM display;
    display.Initialize(DisplayInfo(), nullptr, &vars.assigned);
    display.UpdateParams();
    std::int32_t expected[256];
    ChromaMap::Load(expected, 0, 0, 0);
    EXPECT_TRUE(std::equal(expected, expected + 256, display.GetChromaTable()));

    vars.setInt("M Chroma", 3);
    vars.setInt("Saturation", 60);
    vars.setInt("Hue", 120);
    display.UpdateParams();
    ChromaMap::Load(expected, 3, 60, 120);
    EXPECT_TRUE(std::equal(expected, expected + 256, display.GetChromaTable()));

    vars.setInt("Hue", 200);
    display.UpdateParams();
    ChromaMap::Load(expected, 3, 60, 200);
    EXPECT_TRUE(std::equal(expected, expected + 256, display.GetChromaTable()));
}
