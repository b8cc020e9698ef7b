// The auto-trace tool on closed boundaries of 512 and 1024 points: a full
// CalcValue as each fine-tune step runs it (boundary from the engine, the
// exhaustive long axis, both results), the coarse-to-fine axes, and one
// pointer move of trace editing; against OpenCV's minAreaRect on the same
// points as the familiar cost of a shape fit. And the strain ratio of two
// 200 x 200 rectangles of a 640 x 480 elastogram.

#include "Measurements/CAutoTrace.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CStrainRatio.h"
#include "platform/gui/CWnd.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if KVZ_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A wobbly follicle outline around (320, 240).
std::vector<UPoint> outline(int count)
{
    std::vector<UPoint> points;
    for (int n = 0; n < count; ++n) {
        // t stops one step short of a full turn, so the last point does not repeat the first and
        // the closing edge is left implied.
        const double t = 2 * M_PI * n / count;
        // Five lobes between radius 92 and 108. With x stretched by 1.4 the outline stays within x
        // 169 to 471 and y 132 to 348, inside the 640 x 480 zone. At 1024 points the steps can be
        // shorter than a pixel, so some neighbours round to the same point.
        const double radius = 100 + 8 * std::sin(5 * t);
        points.emplace_back(static_cast<int>(std::lround(320 + 1.4 * radius * std::cos(t))),
                            static_cast<int>(std::lround(240 + radius * std::sin(t))));
    }
    return points;
}

// Hands back a ready-made boundary, so the timings hold the tool's own work and a copy of the
// points, not a segmentation.
class FixedEngine : public CAutoTraceComputeEngine {
public:
    explicit FixedEngine(std::vector<UPoint> points) : CAutoTraceComputeEngine(eFollicleEngine), m_points(std::move(points)) {}
    void CalcOutputBoundary(std::vector<UPoint>& boundary) override { boundary = m_points; }
    void ResetAlgorithmParam() override {}
    int SetOverallLevel(int level) override { return level; }

private:
    std::vector<UPoint> m_points;
};

// Sets the mode flag directly instead of running the base class's switch, and makes the coarse
// axis search callable from the benchmarks.
class BenchTrace : public CAutoTrace {
public:
    void SetAutoMode(bool on) override { m_autoMode = on; }
    using CAutoTrace::CalcAxesValue3;
};

// A traced tool in automatic mode on a zone of 100 um pixels.
struct Traced {
    explicit Traced(int count)
    {
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 640, 480), nullptr, 0);
        CMeasurementDescriptor descriptor(L"F1", L"Follicle 1", static_cast<eMmtType>(44), true);
        for (int n = 0; n < 2; ++n)
            descriptor.getItems().push_back(CToolItem(L"DST", CValue::UNIT_MM, true));
        tool.Create(descriptor);
        tool.SetZoneHandle(zone.GetSafeHwnd());
        // At 100 um a pixel the outline's 280 pixels along y = 240, from x 180 to 460, are 28 mm.
        MeasurementVar variables;
        variables.SetValue(mvMicronsX, 100);
        variables.SetValue(mvMicronsY, 100);
        tool.SetVariables(variables);
        tool.SetAutoMode(true);
        // The engine is installed on the class, not on this tool, so only one Traced may live at a
        // time. It has to be there before the seed and the first calculation.
        CAutoTrace::InstallEngine(std::make_unique<FixedEngine>(outline(count)));
        tool.SetSeedPos(UPoint(320, 240), 0, 0);
        // One calculation before any timing: the coarse axes and edit benchmarks never call
        // CalcValue themselves and work on the trace this leaves.
        tool.CalcValue();
    }
    ~Traced()
    {
        // The tool lets go of its trace while the engine still exists.
        tool.Reset();
        CAutoTrace::DestroyEngine();
    }
    // Declared before the tool, so it is destroyed after it and the handle the tool holds outlives
    // its user.
    CWnd zone;
    BenchTrace tool;
};

void autoTraceCalcValue(benchmark::State& state)
{
    Traced traced(static_cast<int>(state.range(0)));
    for (auto _ : state)
        traced.tool.CalcValue();
    state.SetLabel(std::to_string(state.range(0)) + " points");
}
BENCHMARK(autoTraceCalcValue)->Name("ours/auto-trace axes")->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void autoTraceCoarseAxes(benchmark::State& state)
{
    Traced traced(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(traced.tool.CalcAxesValue3());
    state.SetLabel(std::to_string(state.range(0)) + " points");
}
BENCHMARK(autoTraceCoarseAxes)->Name("ours/auto-trace coarse axes")->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

void autoTraceEdit(benchmark::State& state)
{
    Traced traced(static_cast<int>(state.range(0)));
    // (460, 240) is the outline's point at n = 0, so the edit begins exactly on the trace.
    traced.tool.EnableEditing(true, UPoint(460, 240));
    int step = 0;
    for (auto _ : state) {
        // The target differs from the previous one at every step and repeats after 140 moves; step
        // 23 goes to (473, 242). The edits pile up on one trace.
        traced.tool.EditTrace(UPoint(470 + step % 20, 240 + step % 7));
        ++step;
    }
    state.SetLabel(std::to_string(state.range(0)) + " points");
}
BENCHMARK(autoTraceEdit)->Name("ours/auto-trace edit move")->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

#if KVZ_HAVE_OPENCV
void minAreaRect(benchmark::State& state)
{
    std::vector<cv::Point> points;
    for (const UPoint& point : outline(static_cast<int>(state.range(0))))
        points.emplace_back(point.x, point.y);
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::minAreaRect(points));
    state.SetLabel(std::to_string(state.range(0)) + " points, minAreaRect");
}
BENCHMARK(minAreaRect)->Name("reference/auto-trace axes")->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);
// The same fit registered again, in the unit of the coarse benchmark it stands beside.
BENCHMARK(minAreaRect)->Name("reference/auto-trace coarse axes")->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
#endif

void strainRatio(benchmark::State& state)
{
    std::vector<std::uint8_t> image(640 * 480);
    std::vector<std::uint8_t> mask(640 * 480);
    // A fixed seed gives the same pixels in every run.
    std::mt19937 random(36);
    for (std::size_t n = 0; n < image.size(); ++n) {
        image[n] = static_cast<std::uint8_t>(random());
        // About one mask pixel in eight is 0.
        mask[n] = random() % 8 ? 255 : 0;
    }
    // The address of image is the key that ties data, mask and removal together. Both vectors stay
    // alive until RemoveData.
    CElastoMeasurement::SetElastoData(&image, image.data(), 640, 480);
    CElastoMeasurement::SetElastoMask(&image, mask.data());
    CWnd zone;
    zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 640, 480), nullptr, 0);
    CMeasurementDescriptor descriptor(L"SR", L"Strain ratio", static_cast<eMmtType>(36), true);
    descriptor.getItems().push_back(CToolItem(L"SR", CValue::UNIT_RATIO, true));
    CStrainRatio tool;
    tool.Create(descriptor);
    tool.SetZoneHandle(zone.GetSafeHwnd());
    // Opposite corners, both inclusive: 20 to 219 is 200 pixels.
    const UPoint corners[4] = {UPoint(20, 20), UPoint(219, 219), UPoint(400, 250), UPoint(599, 449)};
    tool.Move(corners[0]);
    // Three triggers for four corners: the last is placed but not triggered, so it is still the
    // active one in the timed loop.
    for (int n = 1; n < 4; ++n) {
        tool.Trigger();
        tool.Move(corners[n]);
    }
    if (!tool.IsComplete())
        state.SkipWithError("the rectangles were not placed");
    // Each move of the active corner recomputes the ratio.
    for (auto _ : state)
        tool.Move(corners[3]);
    state.SetLabel("2 x 200 x 200 of 640 x 480");
    tool.Reset();
    CElastoMeasurement::RemoveData(&image);
}
BENCHMARK(strainRatio)->Name("ours/strain ratio")->Unit(benchmark::kMicrosecond);

} // namespace
