// Slices/s of the reslice of a 64-frame x 128-line x 512-sample sweep into
// 640 x 480 (speckle filter off): nearest and trilinear at thickness 1 and
// 5, Shepard with a 2 x 2 x 2 window; against cv::remap of the central frame
// into 640 x 480 with maps from the same geometry, on one thread.

#include "BenchReporter.h"

#include "volumeslicer/CVolumeProcessor.h"

#include <cmath>
#include <random>
#include <vector>

#ifdef KVZ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Both the reslice and the cv::remap reference take their geometry from here, so a change affects
// the two sides together. Remap divides pitch, radius and motorRadius by 1000 to reach the
// millimetres that resliceY is in.
_resliceParams SweepParams(int method, int thickness)
{
    _resliceParams p;
    p.elementCount = 128;
    p.pitch = 300;
    p.radius = 40000;
    p.motorRadius = 20000;
    p.lines = 128;
    p.samples = 512;
    p.outputHeight = 480;
    p.outputWidth = 640;
    p.samplingFrequency = 20000000;
    p.frameAngle = 0.5f;
    p.framesPerVolume = 64;
    p.resliceY = 10.0f;
    p.thickness = thickness;
    p.thicknessStep = 1;
    p.interpMethod = method;
    p.rRange = p.thetaRange = p.psiRange = 1;  // 2 x 2 x 2 voxels
    return p;
}

// The volume is built on the first call and then shared, so the benchmarks read the same 64 * 128
// * 512 = 4194304 bytes. Samples of a line are adjacent, then come the lines, then the frames of
// 65536 bytes each.
const std::vector<std::uint8_t>& Volume()
{
    static const std::vector<std::uint8_t> volume = [] {
        std::mt19937 random(5);
        std::vector<std::uint8_t> v(64u * 128u * 512u);
        for (auto& b : v)
            b = static_cast<std::uint8_t>(random() % 256);
        return v;
    }();
    return volume;
}

void Reslice(benchmark::State& state, int method, int thickness)
{
    CVolumeProcessor processor;
    // A static switch, not a setting of this processor, so it stays off after the benchmark ends.
    ASRFilter::setEnabled(false);
    // The receiver of the signal owns the image and has to free it with delete[]; without this
    // slot the images would pile up over the iterations. With no context object the lambda runs
    // directly in the emitting thread, so the freeing is part of the measured time.
    QObject::connect(&processor, &CVolumeProcessor::setNotifyProcessedImage,
                     [](unsigned char* image, int, int) { delete[] image; });
    if (!processor.SetParams(SweepParams(method, thickness), prmsMapB(), prmsFilterB())) {
        state.SkipWithError("settings refused");
        return;
    }
    for (auto _ : state)
        processor.Reslice(Volume().data());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

#ifdef KVZ_BENCH_OPENCV
// The central frame's line and sample of each output pixel, from the same
// geometry as the slice at angle 0.
void Remap(benchmark::State& state, int interpolation)
{
    cv::setNumThreads(1);
    const _resliceParams p = SweepParams(0, 1);
    // Angle between neighbouring lines in radians: the arc 127 * 300 over the radius 40000, shared
    // by 127 gaps, gives 0.0075.
    const double alpha = (p.elementCount - 1.0) * p.pitch / p.radius / (p.lines - 1);
    // Depth per sample in millimetres. The sampling rate is doubled because the echo travels out
    // and back: 1.54e9 / 4e7 / 1000 = 0.0385.
    const double spacing = 1.54e9 / (p.samplingFrequency * 2.0) / 1000.0;
    const double apex = (p.radius - p.motorRadius) / 1000.0;
    // Millimetres per output pixel, chosen so that the sector's full width at its deepest sample
    // fills the image: 2 * sin(0.48) * (19.712 + 40) / 640 is about 0.0862.
    const double m = 2 * std::sin(p.lines * alpha / 2) * (p.samples * spacing + p.radius / 1000.0) / p.outputWidth;
    cv::Mat mapX(p.outputHeight, p.outputWidth, CV_32F), mapY(p.outputHeight, p.outputWidth, CV_32F);
    for (int e = 0; e < p.outputHeight; ++e)
        for (int n = 0; n < p.outputWidth; ++n) {
            const double x = m * (n - p.outputWidth / 2.0);
            const double y = m * (e - p.outputHeight / 2) + p.resliceY;
            // Distance below the apex, 20 mm above the origin of y. It stays positive down from
            // the top row, where it is about 9.3, so the division x / rho below is always defined.
            const double rho = y + apex;
            mapX.at<float>(e, n) = static_cast<float>((std::hypot(x, rho) - p.radius / 1000.0) / spacing);
            mapY.at<float>(e, n) = static_cast<float>(std::atan(x / rho) / alpha + p.lines / 2.0);
        }
    // A view of frame 32 inside the shared volume, without a copy: rows are lines and columns are
    // samples, matching the maps.
    const cv::Mat frame(p.lines, p.samples, CV_8U,
                        const_cast<std::uint8_t*>(Volume().data()) + 32u * p.lines * p.samples);
    cv::Mat out;
    for (auto _ : state) {
        // Output pixels whose map entry lies outside the frame become 0. The output matrix is
        // allocated on the first pass and reused afterwards, since its size and type stay the
        // same.
        cv::remap(frame, out, mapX, mapY, interpolation, cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK_CAPTURE(Remap, reference/nearest, cv::INTER_NEAREST)->Name("reference/nearest")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Remap, reference/trilinear, cv::INTER_LINEAR)->Name("reference/trilinear")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The first number is the interpolation method (0 nearest, 1 trilinear, 2 Shepard), the second the
// thickness. The part of the name after "ours/" matches that of the reference for nearest and
// trilinear at thickness 1; the other cases have no counterpart.
BENCHMARK_CAPTURE(Reslice, nearest, 0, 1)->Name("ours/nearest")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reslice, trilinear, 1, 1)->Name("ours/trilinear")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reslice, nearest5, 0, 5)->Name("ours/nearest thickness 5")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reslice, trilinear5, 1, 5)->Name("ours/trilinear thickness 5")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Reslice, shepard, 2, 1)->Name("ours/shepard 2x2x2")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return kvzbench::runBenchmarks(argc, argv, "ours/",
                                   "Reslice against cv::remap of one frame (same geometry, one thread):");
}
