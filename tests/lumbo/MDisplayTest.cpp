#include "LumboFixture.h"

#include "imgchain/ChromaMap.h"
#include "imgchain/prmsRFIQ.h"
#include "imgchain/prmsScanConvertSpectrum.h"
#include "lumbo/CDisplayM.h"
#include "lumbo/LineGap.h"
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

// The lines of one pass of the sequence are one image, told once its last
// line is drawn, however the collector's polls split them: a strip's images
// a second are the sequence's frames, not the polls that found lines.
TEST(MDisplayTest, APassSplitOverTwoProcessingRunsIsToldOnce)
{
    CineRing ring(32, 64, 3);
    CountingM display;
    int calls = 0;
    drawCounted(display, ring, 64, 64, calls);
    struct Step {
        const char* what;
        std::vector<short> counters; // the lines come, then one processing run
        int calls;                   // told since the start
    };
    const Step steps[] = {
        {"two of a pass's three lines", {0, 1}, 0},
        {"the pass's last line", {2}, 1},
        {"a whole pass", {3, 4, 5}, 2},
        {"a pass and the first of the next", {6, 7, 8, 9}, 3},
        {"the rest of that pass", {10, 11}, 4},
        {"a pass whose first line was lost", {13, 14}, 5},
    };
    for (const Step& step : steps) {
        for (const short counter : step.counters)
            ring.write(counter);
        ASSERT_TRUE(display.ProcessNext()) << step.what;
        EXPECT_EQ(calls, step.calls) << step.what;
    }
    EXPECT_EQ(display.lines.size(), 14u);
}

// Lines that arrive while a batch is drawn are drawn with the next batch,
// not stepped over when the batch fetched is stepped past.
TEST(MDisplayTest, LinesArrivingWhileABatchIsDrawnAreDrawnNext)
{
    CineRing ring(16, 64);
    class Arriving : public CountingM {
    public:
        CineRing* ring = nullptr;
        short next = 0;

    protected:
        bool ProcessLine(const std::uint8_t* line) override
        {
            // Two more lines come in while the first batch is drawn.
            if (lines.size() < 2)
                ring->write(next++);
            return CountingM::ProcessLine(line);
        }
    } display;
    display.ring = &ring;
    for (; display.next < 3; ++display.next)
        ring.write(display.next);
    ASSERT_TRUE(display.SetDimensions(64, 64));
    display.AddCineBlock(&ring.block);
    while (display.ProcessNext()) {
    }
    ASSERT_EQ(display.lines.size(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(display.lines[i], ring.block.GetData(i)) << "line " << i;
    EXPECT_EQ(display.GetDroppedFrameCount(), 0);
}

// The lines lost before a line, from the hardware counters of the lines
// drawn: the counter starts again after its last value, and a stored line
// drawn again (a step back) or a new run (counter 0) follows none.
TEST(MDisplayTest, LinesLostAreToldFromTheCounter)
{
    struct Case {
        const char* what;
        std::vector<int> counters;
        int lastCounter;
        int width;
        int lost; // before the last counter
    };
    const Case cases[] = {
        {"consecutive", {4, 5, 6}, 16000, 100, 0},
        {"three lost", {4, 5, 9}, 16000, 100, 3},
        {"lost across the counter's end", {15999, 16000, 2}, 16000, 100, 2},
        {"the counter starting again", {15999, 16000, 0}, 16000, 100, 0},
        {"a new run", {700, 701, 0}, 16000, 100, 0},
        {"a step back", {700, 701, 650}, 16000, 100, 0},
        {"the same line again", {700, 701, 701}, 16000, 100, 0},
        {"more than a strip", {10, 11, 500}, 16000, 100, 100},
        {"the first line", {37}, 16000, 100, 0},
        {"a 16-bit counter", {-2, -1, 1}, 0, 100, 1},
    };
    for (const Case& c : cases) {
        lumbo::LineGap gap;
        int lost = 0;
        for (const int counter : c.counters)
            lost = gap.Before(counter, c.lastCounter, c.width);
        EXPECT_EQ(lost, c.lost) << c.what;
    }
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
