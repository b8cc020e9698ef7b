/*
 * Checks the two tools with which a user draws the spectral envelope by hand, as a caliper
 * polyline or as a recorded pointer path. The expected values come from sampling the same line
 * once per column into a CDopplerTrace, which expectResultsOf compares with the published results.
 * Scaling is process-wide state, so the fixture sets it up and restores it around each test. The
 * remaining checks cover markers, pointer corrections, undo and replay.
 */
#include "ToolRig.h"

#include "DopplerFixtures.h"
#include "Measurements/CDopplerTrace.h"
#include "Measurements/CSpectrumTracePoints.h"
#include "Measurements/CSpectrumTraceSmooth.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kPoints = 23;
constexpr int kSmooth = 24;
// Two pixel rows per FFT bin.
constexpr int kHeight = 256;
// Half of the 256 rows, thus bin 64, the zero-velocity bin of a 128-bin spectrum.
constexpr int kBaselineRow = 128;
const wchar_t* const kResults[] = {L"PSV", L"EDV", L"AT", L"RI", L"PI", L"SD",
                                   L"VTI", L"PGr", L"MGr", L"MV", L"HR"};

// The line sampled at every column as the test reads the drawing: the row
// interpolated between the points, in bins.
CDopplerTrace sampled(const std::vector<UPoint>& line)
{
    CDopplerTrace trace;
    trace.SetFFTSize(128);
    trace.SetVelocityPerBin(0.01);
    trace.SetMsPerSample(10);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const UPoint a = line[i - 1];
        const UPoint b = line[i];
        // The end column is left to the next segment, so joints are not counted twice. Vertical
        // and backward segments add no sample, which also keeps the division below away from zero.
        for (int x = a.x; x < b.x; ++x) {
            const double row = a.y + static_cast<double>(b.y - a.y) * (x - a.x) / (b.x - a.x);
            // Two rows per bin: row 28 becomes bin 14, or 0.5 m/s.
            trace.AddSample(row * 128 / kHeight);
        }
    }
    trace.Analyze();
    return trace;
}

// Compares the first cycle only. An unmet ASSERT leaves just this helper, not the calling test.
void expectResultsOf(const ToolRig& rig, const CDopplerTrace& trace)
{
    ASSERT_GT(trace.GetCycleCount(), 0);
    // The trace works in milliseconds, the tool publishes AT in seconds and HR per minute, hence
    // the factors of 1000.
    const std::pair<const wchar_t*, double> values[] = {
        {L"PSV", trace.GetValue(0, CDopplerTrace::PSV)}, {L"EDV", trace.GetValue(0, CDopplerTrace::EDV)},
        {L"AT", trace.GetValue(0, CDopplerTrace::AT) / 1000}, {L"RI", trace.GetValue(0, CDopplerTrace::RI)},
        {L"PI", trace.GetValue(0, CDopplerTrace::PI)},     {L"SD", trace.GetValue(0, CDopplerTrace::SD)},
        {L"VTI", trace.GetValue(0, CDopplerTrace::VTI)},   {L"MV", trace.GetValue(0, CDopplerTrace::MV)},
        {L"HR", trace.GetValue(0, CDopplerTrace::HR) * 1000},
    };
    // The expectation is rounded to float, and the tolerance grows with the value but never falls
    // below 1e-5.
    for (const auto& [name, value] : values)
        EXPECT_NEAR(*rig.result(name, CValue::UNIT_NONE), static_cast<float>(value), 1e-5 * (1 + std::fabs(value)))
            << name;
}

class DrawnSpectrumTraceToolTest : public ::testing::Test {
protected:
    // The scaling member is constructed before this body runs, so the baseline set here replaces
    // the 0 that its constructor sets. Its destructor restores the earlier value.
    DrawnSpectrumTraceToolTest() { CDopplerScaling::SetBaselineStartPos(kBaselineRow); }

    // Matches the 10 ms per column that sampled assumes; the AT check of 6 columns = 0.06 s
    // depends on it.
    static void prepare(ToolRig& rig) { rig.variable(mvLRP, 10000); }

    DopplerScalingScope scaling;
};

TEST_F(DrawnSpectrumTraceToolTest, CaliperPolylineIsSampledOncePerColumnIntoBins)
{
    ToolRig rig(kPoints, 400, kHeight);
    prepare(rig);
    // Bins 54, 14 and 54: a rise from 0.1 to 0.5 m/s in 6 columns, then a fall over 94.
    const std::vector<UPoint> line{{10, 108}, {16, 28}, {110, 108}};
    rig.move(line[0].x, line[0].y);
    for (std::size_t i = 1; i < line.size(); ++i) {
        rig.trigger();
        rig.move(line[i].x, line[i].y);
    }
    ASSERT_EQ(rig.calipers(), line);
    EXPECT_TRUE(rig.tool().IsComplete());
    expectResultsOf(rig, sampled(line));
    EXPECT_NEAR(*rig.result(L"PSV", CValue::UNIT_M_S), 0.5, 1e-6);
    EXPECT_NEAR(*rig.result(L"AT", CValue::UNIT_S), 0.06, 1e-6);

    // Large arrows: the peak at column 16, row 28, pointed at from above.
    DrawingProbe probe(400, kHeight);
    rig.tool().Draw(&probe.dc, false);
    EXPECT_EQ(probe.at(16, 21), RGB(255, 255, 0));
    EXPECT_EQ(probe.at(18, 14), RGB(255, 255, 0));

    // Dragged past a neighbour, the pointer goes back onto its column.
    rig.finish();
    rig.click(17, 30);
    ASSERT_EQ(rig.active(), 1);
    // Column 5 lies left of caliper 0 at column 10, so the pointer is sent to column 10 while its
    // row is kept. The next move does the same on the right at column 110.
    rig.move(5, 50);
    EXPECT_EQ(rig.warp(), UPoint(10, 50));
    rig.move(200, 60);
    EXPECT_EQ(rig.warp(), UPoint(110, 60));
    rig.move(50, 60);
    EXPECT_FALSE(rig.warp());

    // Undo removes the active caliper and hands over to the one at its index.
    EXPECT_TRUE(rig.goBack());
    EXPECT_EQ(rig.calipers(), (std::vector<UPoint>{{10, 108}, {110, 108}}));
    EXPECT_EQ(rig.active(), 1);
}

TEST_F(DrawnSpectrumTraceToolTest, RightToLeftSegmentsAddNothing)
{
    ToolRig rig(kPoints, 400, kHeight);
    prepare(rig);
    rig.move(10, 108);
    rig.trigger();
    rig.move(60, 28);
    ASSERT_TRUE(rig.result(L"PSV"));
    // Dragged left of caliper 0 the line runs backwards only.
    rig.move(5, 28);
    for (const wchar_t* name : kResults)
        EXPECT_FALSE(rig.result(name)) << name;
    EXPECT_EQ(rig.as<CSpectrumTracePoints>().GetPeakMarker(), -1);

    // A zone without height publishes nothing.
    ToolRig flat(kPoints, 400, 0);
    prepare(flat);
    flat.move(10, 0);
    flat.trigger();
    flat.move(60, 0);
    EXPECT_FALSE(flat.result(L"PSV"));
}

class SmoothTraceTest : public DrawnSpectrumTraceToolTest {
protected:
    SmoothTraceTest() { prepare(rig); }

    // The start caliper, then the end caliper that records.
    void start(int x, int y)
    {
        rig.move(x, y);
        rig.trigger();
    }
    // Looks the tool up through the rig at each call instead of keeping a reference.
    const CSpectrumTraceSmooth& tool() { return rig.as<CSpectrumTraceSmooth>(); }

    ToolRig rig{kSmooth, 400, kHeight};
};

TEST_F(SmoothTraceTest, RecordsPointsFiveApartWithALeadInColumnFromTheBaseline)
{
    start(10, 100);
    rig.move(12, 100);
    EXPECT_EQ(tool().GetTracePoints(), (std::vector<UPoint>{{12, 100}}));
    // Starts 5 rows above baseline row 128 and climbs in steps of 5 until it reaches or passes the
    // point's row 100, which makes 98 the last entry.
    EXPECT_EQ(tool().GetLeadIn(), (std::vector<UPoint>{{12, 123}, {12, 118}, {12, 113}, {12, 108}, {12, 103}, {12, 98}}));
    // 4 columns and 4 rows from the last point, short of 5 on both axes. The next two moves reach
    // 5 on one axis and are recorded.
    rig.move(16, 104);
    EXPECT_EQ(tool().GetTracePoints().size(), 1u);
    rig.move(17, 100);
    rig.move(17, 105);
    EXPECT_EQ(tool().GetTracePoints(), (std::vector<UPoint>{{12, 100}, {17, 100}, {17, 105}}));

    // Back to the left within a row of the last point erases it; further
    // away the pointer only goes back onto the trace.
    rig.move(15, 104);
    EXPECT_EQ(tool().GetTracePoints().size(), 2u);
    EXPECT_EQ(rig.warp(), UPoint(17, 100));
    rig.move(14, 140);
    EXPECT_EQ(tool().GetTracePoints().size(), 2u);
    EXPECT_EQ(rig.warp(), UPoint(17, 100));

    rig.finish();
    EXPECT_EQ(tool().GetLeadOut(), (std::vector<UPoint>{{17, 123}, {17, 118}, {17, 113}, {17, 108}, {17, 103}, {17, 98}}));
    // Picking the trace up again starts a new lead-out.
    rig.trigger();
    EXPECT_EQ(rig.active(), 1);
    EXPECT_TRUE(tool().GetLeadOut().empty());
}

TEST_F(SmoothTraceTest, OnTheBaselineRowThereIsNoLeadInAndUndoOfTheWholeTraceLeavesTheCaliper)
{
    start(10, 100);
    // The first point already lies on the baseline, so there is no height for a lead-in to bridge.
    rig.move(20, kBaselineRow);
    rig.move(30, 90);
    EXPECT_TRUE(tool().GetLeadIn().empty());
    ASSERT_EQ(tool().GetTracePoints().size(), 2u);
    // Undo takes two points at a time, here the whole trace. The caliper has no point left to
    // return to and stays at (30, 90), and a second undo finds nothing to remove.
    EXPECT_TRUE(rig.goBack());
    EXPECT_TRUE(tool().GetTracePoints().empty());
    EXPECT_EQ(rig.calipers()[1], UPoint(30, 90));
    EXPECT_FALSE(rig.goBack());
}

TEST_F(SmoothTraceTest, TraceIsAnalysedAndItsActionListReplays)
{
    start(10, 108);
    std::vector<UPoint> path{{10, 108}, {15, 28}};
    for (int x = 20; x <= 110; x += 5)
        path.emplace_back(x, 28 + 80 * (x - 15) / 95);
    // Neighbouring points are at least 5 columns apart, so the tool records the path unthinned.
    for (const UPoint& point : path)
        rig.move(point.x, point.y);
    ASSERT_EQ(tool().GetTracePoints(), path);
    expectResultsOf(rig, sampled(path));
    // Counted in samples from the start of the trace: column 15 - column 10 = 5.
    EXPECT_EQ(tool().GetPeakMarker(), 5);

    // Undo drops the last two points and puts the caliper on the new last.
    EXPECT_TRUE(rig.goBack());
    // Read before path is shortened, so the new last point is still the third from the end.
    EXPECT_EQ(rig.calipers()[1], path[path.size() - 3]);
    path.resize(path.size() - 2);
    expectResultsOf(rig, sampled(path));

    rig.finish();
    ToolRig copy(kSmooth, 400, kHeight);
    prepare(copy);
    rig.replayInto(copy);
    EXPECT_EQ(copy.as<CSpectrumTraceSmooth>().GetTracePoints(), path);
    // Compared without tolerance: equal points under equal scales must give identical numbers, and
    // a missing result must be missing in both.
    for (const wchar_t* name : kResults)
        EXPECT_EQ(copy.result(name, CValue::UNIT_NONE), rig.result(name, CValue::UNIT_NONE)) << name;
}

TEST_F(SmoothTraceTest, DirectPointingStartsRecordingOnTheNextMovement)
{
    rig.direct(true);
    rig.move(10, 100);
    // No trigger in between: this movement adds the end caliper and records its first point.
    rig.move(20, 90);
    EXPECT_EQ(rig.calipers().size(), 2u);
    EXPECT_EQ(rig.active(), 1);
    EXPECT_EQ(tool().GetTracePoints(), (std::vector<UPoint>{{20, 90}}));
}

} // namespace
