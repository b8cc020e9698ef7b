/*
 * Feeds a generated envelope to the spectrum range tool, spans a range with two calipers and
 * compares the published results with a CDopplerTrace run over the same lines. The tool needs its
 * trace data and line time before the first caliper moves, since a move starts the analysis. Other
 * tests cover ranges without a result, sign handling, the drawing, and a replay of the recorded
 * actions into a second tool. FFT size and application settings are shared state that a test
 * changes between moves.
 */
#include "ToolRig.h"

#include "DopplerFixtures.h"
#include "Measurements/CDopplerTrace.h"
#include "Measurements/CSpectrumRange.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
// 10 ms per line, so a cycle of 100 lines lasts one second, which is 60 beats per minute.
constexpr int kLineMicroseconds = 10000;
const wchar_t* const kRangeResults[] = {L"PSV", L"EDV", L"AT", L"RI", L"PI", L"SD",
                                        L"VTI", L"PGr", L"MGr", L"MV", L"HR"};

// Three generated cycles between ten diastolic lines on either side.
std::vector<double> paddedEnvelope()
{
    std::vector<double> bins(10, GeneratedEnvelope::kDiastolicBin);
    const std::vector<double> cycles = GeneratedEnvelope::cycles(3);
    bins.insert(bins.end(), cycles.begin(), cycles.end());
    bins.insert(bins.end(), 10, GeneratedEnvelope::kDiastolicBin);
    return bins;
}

// The framework's own call, reached through the base's protected slot.
void fillActionList(const CMeasurement& tool, const kvzXMLNode& node)
{
    // Naming the protected member through a derived type passes the access check, yet the pointer
    // still has type member of CMeasurement, so it applies to the tool without a cast.
    struct Slot : CMeasurement {
        using CMeasurement::FillActionList;
    };
    (tool.*(&Slot::FillActionList))(node);
}

class SpectrumRangeToolTest : public ::testing::Test {
protected:
    SpectrumRangeToolTest() : buffers(paddedEnvelope()) { prepare(rig); }

    void prepare(ToolRig& tool, TraceBuffers* data = nullptr)
    {
        // The tool gets an address, so the buffers must outlive it. The replay test also depends
        // on this: it fills the bytes after this call and expects the tool to read them.
        tool.tool().SetTraceData(&(data ? *data : buffers).data);
        tool.variable(mvLRP, kLineMicroseconds);
    }
    // Caliper 0 at one column, caliper 1 at the other.
    static void range(ToolRig& tool, int from, int to)
    {
        // The rows 50 and 80 do not matter: the tool puts its calipers on row 0 and measures
        // between columns.
        tool.move(from, 50);
        tool.trigger();
        tool.move(to, 80);
    }
    // The analysis of the same lines as the tool sees them, as published.
    CDopplerTrace expected(int first, int last, double velocityPerBin = 0.01)
    {
        CDopplerTrace trace;
        trace.SetFFTSize(128);
        trace.SetVelocityPerBin(velocityPerBin);
        trace.SetMsPerSample(kLineMicroseconds / 1000.0);
        // The end is exclusive: 10 to 310 gives 300 samples, three whole cycles.
        for (int k = first; k < last; ++k)
            trace.AddSample(buffers.envelope()[k]);
        trace.Analyze();
        return trace;
    }
    // UNIT_NONE reads the number as it is kept, without conversion. The optional is dereferenced
    // unchecked, so call this only where a result must exist.
    double result(const wchar_t* name) const { return *rig.result(name, CValue::UNIT_NONE); }

    DopplerScalingScope scaling;
    // Declared before the rig, so the data exists when the constructor hands it over and is
    // destroyed after the tool that points to it.
    TraceBuffers buffers;
    ToolRig rig{7};
};

TEST_F(SpectrumRangeToolTest, PublishesTheFirstCycleInSinglePrecisionWithTimesInSecondsAndRateInBpm)
{
    range(rig, 10, 310);
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{10, 0}, {310, 0}}));
    const CDopplerTrace trace = expected(10, 310);
    // Three cycles are found, but the values compared below come from cycle 0 alone.
    ASSERT_EQ(trace.GetCycleCount(), 3);
    // The trace counts in milliseconds: an AT of 60 becomes 0.06 s, and HR is multiplied by 1000
    // to give beats per minute.
    const std::pair<const wchar_t*, double> values[] = {
        {L"PSV", trace.GetValue(0, CDopplerTrace::PSV)}, {L"EDV", trace.GetValue(0, CDopplerTrace::EDV)},
        {L"AT", trace.GetValue(0, CDopplerTrace::AT) / 1000}, {L"RI", trace.GetValue(0, CDopplerTrace::RI)},
        {L"PI", trace.GetValue(0, CDopplerTrace::PI)},     {L"SD", trace.GetValue(0, CDopplerTrace::SD)},
        {L"VTI", trace.GetValue(0, CDopplerTrace::VTI)},   {L"PGr", trace.GetValue(0, CDopplerTrace::PGr)},
        {L"MGr", trace.GetValue(0, CDopplerTrace::MGr)},   {L"MV", trace.GetValue(0, CDopplerTrace::MV)},
        {L"HR", trace.GetValue(0, CDopplerTrace::HR) * 1000},
    };
    // Exact equality works only because the reference takes the same round trip through float.
    for (const auto& [name, value] : values)
        EXPECT_EQ(result(name), static_cast<double>(static_cast<float>(value))) << name;
    EXPECT_NEAR(result(L"PSV"), 0.5, 1e-6);
    EXPECT_NEAR(result(L"AT"), 0.06, 1e-6);
    EXPECT_NEAR(result(L"HR"), 60, 1e-4);
    // VTI is kept in millimetres and shown in centimetres.
    EXPECT_NEAR(*rig.result(L"VTI", CValue::UNIT_CM), result(L"VTI") / 10, 1e-9);

    const auto& tool = rig.as<CSpectrumRange>();
    EXPECT_EQ(tool.GetPeakMarker(), 6);
    EXPECT_EQ(tool.GetMinimumMarker(), 0);
    EXPECT_EQ(tool.GetEndMarker(), 100);

    // Calipers the other way round measure the same range.
    ToolRig swapped(7);
    prepare(swapped);
    range(swapped, 310, 10);
    for (const wchar_t* name : kRangeResults)
        EXPECT_EQ(*swapped.result(name, CValue::UNIT_NONE), result(name)) << name;
}

TEST_F(SpectrumRangeToolTest, OutsideTheTraceNothingChangesAndWithoutACycleEverythingGoes)
{
    range(rig, 10, 310);
    const double psv = result(L"PSV");
    // Column 320 is one past the last line, so the move leaves the earlier results and markers in
    // place.
    rig.move(320, 80);
    EXPECT_EQ(result(L"PSV"), psv);
    EXPECT_EQ(rig.as<CSpectrumRange>().GetPeakMarker(), 6);

    // Ten diastolic lines: a flat range without a systole.
    rig.move(5, 80);
    for (const wchar_t* name : kRangeResults)
        EXPECT_FALSE(rig.result(name)) << name;
    EXPECT_EQ(rig.as<CSpectrumRange>().GetPeakMarker(), -1);
    EXPECT_EQ(rig.as<CSpectrumRange>().GetMinimumMarker(), -1);
    EXPECT_EQ(rig.as<CSpectrumRange>().GetEndMarker(), -1);
}

TEST_F(SpectrumRangeToolTest, WithoutAnFftSizeNoVelocityIsKnownAndNoCycleIsFound)
{
    // Has to come before the calipers, because the analysis runs as they move.
    CDopplerScaling::SetPWFFT(0);
    range(rig, 10, 310);
    for (const wchar_t* name : kRangeResults)
        EXPECT_FALSE(rig.result(name)) << name;
}

TEST_F(SpectrumRangeToolTest, ApplicationSevenReportsPeakAndMeanVelocityAsMagnitudes)
{
    rig.variable(mvInvert, 1);
    range(rig, 10, 310);
    EXPECT_NEAR(result(L"PSV"), -0.5, 1e-6);
    EXPECT_LT(result(L"MV"), 0);
    const double vti = result(L"VTI");

    ApplicationCollection cardiac(rig.scratch, 7);
    // Column 310 is unchanged; the move serves to compute again under application 7. PSV and MV
    // lose their sign, while EDV and VTI keep theirs.
    rig.move(310, 90);
    EXPECT_NEAR(result(L"PSV"), 0.5, 1e-6);
    EXPECT_GT(result(L"MV"), 0);
    EXPECT_NEAR(result(L"EDV"), -0.1, 1e-6);
    EXPECT_EQ(result(L"VTI"), vti);
}

TEST_F(SpectrumRangeToolTest, DrawsTheEnvelopeAndYellowArrowsAtTheFoundPoints)
{
    range(rig, 10, 310);
    DrawingProbe probe(400, 400);
    rig.tool().Draw(&probe.dc, false);
    // Line 50 holds bin 28: row 28 / 128 x 400.
    ASSERT_EQ(buffers.envelope()[50], 28);
    EXPECT_EQ(probe.at(50, 87), kGreen);
    // The peak at line 16 (bin 14, row 43): a small arrow pointing down at it.
    EXPECT_EQ(probe.at(16, 40), kYellow);
    // The arrow's tip sits 3 rows above the point and its wings 10 rows above, 2 columns to either
    // side. Row 32 is already outside it.
    EXPECT_EQ(probe.at(14, 33), kYellow);
    EXPECT_EQ(probe.at(18, 33), kYellow);
    EXPECT_NE(probe.at(16, 32), kYellow);
    // The end at line 110 (bin 54, row 168) pointing down, the minimum at
    // line 10 pointing up from below.
    EXPECT_EQ(probe.at(110, 165), kYellow);
    EXPECT_EQ(probe.at(108, 158), kYellow);
    // The same shape mirrored below row 168: tip at 168 + 3, wing at 168 + 10.
    EXPECT_EQ(probe.at(10, 171), kYellow);
    EXPECT_EQ(probe.at(12, 178), kYellow);

    // With 256 bins the same bytes lie half as far down.
    CDopplerScaling::SetPWFFT(256);
    // No caliper has moved since the size changed, so the new scale must come from Draw itself: 28
    // / 256 x 400 is row 43.
    DrawingProbe wide(400, 400);
    rig.tool().Draw(&wide.dc, false);
    EXPECT_EQ(wide.at(50, 43), kGreen);
    EXPECT_NE(wide.at(50, 87), kGreen);
}

TEST_F(SpectrumRangeToolTest, TheTraceActionListRebuildsTheEnvelopeAndTheRange)
{
    // Recorded from right to left, so the replay covers swapped calipers too.
    range(rig, 310, 10);
    kvzXMLFile document;
    document.newDocument(L"actions", false);
    fillActionList(rig.tool(), document.getRootElement());

    // Same length but all zero, so a matching result can come only from the bytes in the action
    // list.
    TraceBuffers replayed(std::vector<double>(buffers.data.getSetSize(), 0));
    ToolRig copy(7);
    prepare(copy, &replayed);
    int traces = 0;
    for (kvzXMLNode node = document.getRootElement().getFirstChild(); node.isValid(); node = node.getNextElement()) {
        if (node.getName() == L"trace") {
            // Nodes are replayed in document order; the bytes must be in the buffer by the move
            // that completes the range.
            replayed.envelope()[node.getAttributeInt(L"index", 0)] =
                static_cast<unsigned char>(node.getAttributeInt(L"value", 0));
            ++traces;
        } else if (node.getName() == L"move") {
            copy.move(node.getAttributeInt(L"x", 0), node.getAttributeInt(L"y", 0));
        } else if (node.getName() == L"trigger") {
            copy.trigger();
        }
    }
    // One node per line from 10 up to, but not including, 310.
    EXPECT_EQ(traces, 300);
    for (const wchar_t* name : kRangeResults)
        EXPECT_EQ(copy.result(name, CValue::UNIT_NONE), rig.result(name, CValue::UNIT_NONE)) << name;

    // A range that leaves the trace writes nothing.
    rig.move(330, 0);
    EXPECT_EQ(rig.actionCount(), 0);
}

} // namespace
