// One pointer move of a traced area of 1000, 5000 and 10000 points in a
// 1024 x 768 zone: the move lands on the traced end, so no point is added,
// and area and circumference are recomputed from the whole outline.

#include "Measurements/CTraceArea.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "platform/gui/CWnd.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#if KVZ_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A star outline around the zone's centre: alternate points at radii 350
// and 250, so consecutive points lie far beyond the capture spacing.
std::vector<UPoint> star(int count)
{
    std::vector<UPoint> points;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * M_PI * i / count;
        const double radius = i % 2 ? 250 : 350;
        points.emplace_back(static_cast<int>(512 + radius * std::cos(angle)), static_cast<int>(384 + radius * std::sin(angle)));
    }
    return points;
}

void traceMove(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CWnd zone;
    zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 1024, 768), nullptr, 0);
    CMeasurementDescriptor descriptor(L"T", L"T", static_cast<eMmtType>(18), true);
    for (const wchar_t* name : {L"AR", L"CIR"})
        descriptor.getItems().push_back(CToolItem(name, CValue::UNIT_MM, true));
    auto tool = std::make_unique<CTraceArea>(false);
    tool->Create(descriptor);
    tool->SetZoneHandle(zone.GetSafeHwnd());
    MeasurementVar variables;
    variables.SetValue(mvMicronsX, 100);
    variables.SetValue(mvMicronsY, 100);
    tool->SetVariables(variables);
    const std::vector<UPoint> points = star(count);
    tool->Move(points.back());
    tool->Trigger(); // caliper 1 traces at the front
    for (auto point = points.rbegin(); point != points.rend(); ++point)
        tool->AddTracePoint(*point, false);
    if (tool->GetTracePoints().size() != points.size())
        state.SkipWithError("the outline lost points");
    for (auto _ : state)
        tool->Move(tool->GetTracePoints().front());
    state.SetLabel(std::to_string(count) + " points");
    tool->Reset();
}
BENCHMARK(traceMove)->Name("ours/trace move")->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

#if KVZ_HAVE_OPENCV
void openCvArea(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<cv::Point> polygon;
    for (const UPoint& point : star(count))
        polygon.emplace_back(point.x, point.y);
    cv::Mat mask(768, 1024, CV_8UC1);
    for (auto _ : state) {
        mask.setTo(0);
        cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, 255);
        benchmark::DoNotOptimize(cv::countNonZero(mask));
        benchmark::DoNotOptimize(cv::contourArea(polygon));
        benchmark::DoNotOptimize(cv::arcLength(polygon, true));
    }
    state.SetLabel(std::to_string(count) + " points");
}
BENCHMARK(openCvArea)->Name("reference/trace move")->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
