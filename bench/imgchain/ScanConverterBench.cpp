// Scan conversion of one 256-line x 512-sample frame, convex (128 elements,
// 60 mm radius) and linear (192 elements), into 1024 x 768 and 800 x 600
// images with each interpolator: 2x2 (bilinear), 4x2 (cubic across lines,
// sharpened), 4x2_smooth (cubic across lines with the smooth kernel, the B
// displays' default), 4x4 (bicubic). Each reports frames/s. OpenCV's
// cv::remap over the same image, with fixed-point maps built from our
// tables, runs beside 2x2 (INTER_LINEAR) and 4x4 (INTER_CUBIC) on one
// thread. CalcTables is timed in milliseconds for the plain and the extended
// (20 degrees) geometries. The 4x2 and the 4x4 interpolation alone run in
// their vector and their pixel-by-pixel forms.

#include "imgchain/ScanBicubic.h"
#include "imgchain/ScanConvertTables.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/ScanCubicLines.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/KvzProbe.h"

#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
// Both constants fix the layout of the test frame, kScanConverterBenchLines lines stored one after
// another with kScanConverterBenchSamples samples each. The same numbers go into m_lineDensity and
// m_imageRect below, so tables and frame data agree only while every user takes them from here.
constexpr int kScanConverterBenchLines = 256;
constexpr int kScanConverterBenchSamples = 512;

// Probe and parameters travel as a pair, since CalcTables and GetNumLines need both and a
// rectangle or pixel size for one probe does not suit the other.
struct Setup
{
    KvzProbe probe;
    prmsScanConvert prms;
};

// Geometry for a 1024-pixel-wide image; narrower images scale the pixel size.
Setup convexSetup(int width, int extensionMillidegrees)
{
    Setup s;
    s.probe.m_type = 0;
    s.probe.m_numberOfElements = 128;
    s.probe.m_pitch = 400;
    s.probe.m_radius = 60000;
    s.probe.m_transmitOffset = 0;
    s.probe.m_maxSteerAngle = 30000;
    // Integer division keeps the field of view nearly constant across widths: 1024 pixels give
    // 120, 800 pixels give 153 (153.6 cut off), so 122880 against 122400 microns across.
    const int micron = 120 * 1024 / width;
    s.prms.m_microns = UPoint(micron, micron);
    // The offset is converted to pixels with the truncated pixel size, so it follows the image
    // scale: -433 at 120 microns, -339 at 153.
    s.prms.m_origin = UPoint(width / 2, -52000 / micron);
    s.prms.m_samplingFreq = 5000000;
    s.prms.m_lineDensity = kScanConverterBenchLines;
    s.prms.m_extensionAngle = extensionMillidegrees;
    // The right edge is the index of the last element and has to change together with
    // m_numberOfElements.
    s.prms.m_imageRect = URect(0, 0, 127, kScanConverterBenchSamples);
    return s;
}

Setup linearSetup(int width, int extensionMillidegrees)
{
    Setup s;
    s.probe.m_type = 2;
    s.probe.m_numberOfElements = 192;
    s.probe.m_pitch = 200;
    s.probe.m_radius = 0;
    s.probe.m_transmitOffset = 0;
    s.probe.m_maxSteerAngle = 30000;
    // Same scaling as for the convex probe: 52 microns at 1024 pixels, 66 at 800 (66.56 cut off).
    // The image is then about 53 mm wide, more than the 192 x 200 micron = 38.4 mm aperture.
    const int micron = 52 * 1024 / width;
    s.prms.m_microns = UPoint(micron, micron);
    s.prms.m_origin = UPoint(width / 2, 0);
    s.prms.m_samplingFreq = 10000000;
    s.prms.m_lineDensity = kScanConverterBenchLines;
    s.prms.m_extensionAngle = extensionMillidegrees;
    s.prms.m_imageRect = URect(0, 0, 191, kScanConverterBenchSamples);
    return s;
}

Setup setupOf(bool convex, int width, int extension)
{
    return convex ? convexSetup(width, extension) : linearSetup(width, extension);
}

std::vector<std::uint8_t> randomFrame()
{
    std::vector<std::uint8_t> frame(std::size_t(kScanConverterBenchLines) * kScanConverterBenchSamples);
    // The fixed seed gives every benchmark the same bytes, so ours and the reference work on equal
    // data; the cast keeps the low 8 bits of each draw.
    std::mt19937 rng(7);
    for (auto& v : frame)
        v = static_cast<std::uint8_t>(rng());
    return frame;
}

void BM_Convert(benchmark::State& state, bool convex, int width, int height, ScanConverter::InterpolationType type,
                ScanConverter::Sharpness sharpness)
{
    const Setup s = setupOf(convex, width, 0);
    ScanConverter converter;
    // The line count is compared as well because ScanConvertBW is told kScanConverterBenchLines:
    // with another count from the geometry, tables and frame would not match. Tables are built
    // ahead of the loop and stay out of the measured time.
    if (!converter.CalcTables(&s.probe, s.prms, width, height) || s.prms.GetNumLines(&s.probe) != kScanConverterBenchLines) {
        state.SkipWithError("tables not built");
        return;
    }
    const auto frame = randomFrame();
    std::vector<std::uint8_t> image(std::size_t(width) * height);
    for (auto _ : state) {
        converter.ScanConvertBW(frame.data(), image.data(), kScanConverterBenchSamples, kScanConverterBenchLines, sharpness, type);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Counts the pixels the tables cover, which is the work per frame, rather than width x height.
    state.counters["pixels"] = converter.tables().m_pixelCount;
}

#if defined(KVZ_BENCH_OPENCV)
// The source position of every valid pixel, in (sample, line) of the frame;
// the rest points outside it and stays 0.
void scanConverterBenchMapsFromTables(const ScanConvertTables& t, cv::Mat& mapX, cv::Mat& mapY)
{
    // At -10 even the cubic kernel, which reaches two positions at most, stays outside the frame,
    // so the constant border of BM_Remap yields 0 there.
    mapX = cv::Mat(t.m_height, t.m_width, CV_32F, cv::Scalar(-10));
    mapY = cv::Mat(t.m_height, t.m_width, CV_32F, cv::Scalar(-10));
    const int stride = t.paddedStride();
    // k runs on across all runs and is not reset per run, because index and weights are stored as
    // one sequence in run order.
    std::uint32_t k = 0;
    for (int r = 0; r < t.m_runCount; ++r) {
        const ScanRun run = t.runs()[r];
        for (int j = 0; j < run.length; ++j, ++k) {
            const std::uint32_t base = t.pixelIndex()[k];
            const int line = int(base) / stride - 2, sample = int(base) % stride - 2;
            // Weights come in pairs, first across samples, then across lines, with 255 as a full
            // step: sample 7 with weight 51 becomes 7.2.
            mapX.at<float>(run.y, run.x + j) = float(sample + t.pixelWeights()[2 * k] / 255.0);
            mapY.at<float>(run.y, run.x + j) = float(line + t.pixelWeights()[2 * k + 1] / 255.0);
        }
    }
}

void BM_Remap(benchmark::State& state, bool convex, int width, int height, int interpolation)
{
    cv::setNumThreads(1);
    const Setup s = setupOf(convex, width, 0);
    ScanConverter converter;
    converter.CalcTables(&s.probe, s.prms, width, height);
    cv::Mat mapX, mapY, fixedXY, fixedFraction;
    scanConverterBenchMapsFromTables(converter.tables(), mapX, mapY);
    // Converting to fixed point once before the loop leaves only the remap itself in the timing;
    // the fractions are rounded to OpenCV's 1/32 pixel grid.
    cv::convertMaps(mapX, mapY, fixedXY, fixedFraction, CV_16SC2);
    auto frame = randomFrame();
    // Rows are lines and columns are samples, matching x = sample and y = line in the maps. The
    // Mat only wraps the vector, which must outlive it.
    const cv::Mat source(kScanConverterBenchLines, kScanConverterBenchSamples, CV_8U, frame.data());
    cv::Mat image(height, width, CV_8U, cv::Scalar(0));
    for (auto _ : state) {
        cv::remap(source, image, fixedXY, fixedFraction, interpolation, cv::BORDER_CONSTANT, cv::Scalar(0));
        benchmark::DoNotOptimize(image.data);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
#endif

// The 4x2 or the 4x4 interpolation alone on a frame already padded, eight
// pixels at a time where the processor allows and pixel by pixel. The 4x4
// one uses the smooth kernel across samples, the sharp one across lines.
void BM_InterpolationForm(benchmark::State& state, bool convex, bool bicubic, bool sharp, bool vector)
{
    const Setup s = setupOf(convex, 1024, 0);
    ScanConverter converter;
    const auto frame = randomFrame();
    std::vector<std::uint8_t> image(std::size_t(1024) * 768);
    // This single full conversion is there for its side effect: it fills m_paddedFrame, which the
    // timed loop reads directly. The short circuit keeps it from running without tables.
    if (!converter.CalcTables(&s.probe, s.prms, 1024, 768) ||
        !converter.ScanConvertBW(frame.data(), image.data(), kScanConverterBenchSamples, kScanConverterBenchLines,
                                 ScanConverter::SharpnessOff, ScanConverter::InterpCubicLines)) {
        state.SkipWithError("tables not built");
        return;
    }
    const ScanConvertTables& t = converter.tables();
    // Both forms share one signature, so the choice is made once here and the loop calls through a
    // pointer.
    const auto cubicLines = vector ? ScanCubicLines::convert : ScanCubicLines::convertScalar;
    const auto bicubicForm = vector ? ScanBicubic::convert : ScanBicubic::convertScalar;
    for (auto _ : state) {
        if (bicubic)
            bicubicForm(t, false, sharp, t.m_paddedFrame.Ptr(), image.data(), t.pixelIndex(), t.pixelWeights(),
                        t.runs(), t.m_runCount);
        else
            cubicLines(t, sharp, t.m_paddedFrame.Ptr(), image.data(), t.pixelIndex(), t.pixelWeights(), t.runs(),
                       t.m_runCount);
        benchmark::DoNotOptimize(image.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CalcTables(benchmark::State& state, bool convex, int extension)
{
    const Setup s = setupOf(convex, 1024, extension);
    ScanConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.CalcTables(&s.probe, s.prms, 1024, 768));
    // Read after the loop, since the tables first exist once CalcTables has run inside it.
    state.counters["pixels"] = converter.tables().m_pixelCount;
}

struct Size
{
    int width, height;
};

void scanConverterBenchRegisterAll()
{
    const Size sizes[] = {{1024, 768}, {800, 600}};
    // The reference values are plain integers so that the table also compiles without OpenCV;
    // BM_Remap hands them to cv::remap unchanged, so they must equal OpenCV's constants.
    const struct
    {
        const char* name;
        ScanConverter::InterpolationType type;
        ScanConverter::Sharpness sharpness;
        int reference; // -1: no OpenCV counterpart
    } kinds[] = {{"2x2", ScanConverter::InterpBilinear, ScanConverter::SharpnessLines, 1 /* INTER_LINEAR */},
                 {"4x2", ScanConverter::InterpCubicLines, ScanConverter::SharpnessLines, -1},
                 {"4x2_smooth", ScanConverter::InterpCubicLines, ScanConverter::SharpnessOff, -1},
                 {"4x4", ScanConverter::InterpBicubic, ScanConverter::SharpnessLines, 2 /* INTER_CUBIC */}};
    for (bool convex : {true, false}) {
        const std::string probe = convex ? "convex" : "linear";
        for (const Size& size : sizes) {
            // Ours and the reference share this middle part, which lets results be paired by name,
            // such as ours/convex_800x600/4x2 and its neighbours.
            const std::string what =
                probe + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/";
            for (const auto& kind : kinds) {
                benchmark::RegisterBenchmark(("ours/" + what + kind.name).c_str(), BM_Convert, convex, size.width,
                                             size.height, kind.type, kind.sharpness)
                    ->Unit(benchmark::kMillisecond)->UseRealTime();
#if defined(KVZ_BENCH_OPENCV)
                if (kind.reference >= 0)
                    benchmark::RegisterBenchmark(("reference/" + what + kind.name).c_str(), BM_Remap, convex,
                                                 size.width, size.height, kind.reference)
                        ->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
            }
        }
        for (bool sharp : {false, true})
            for (bool vector : {true, false})
                benchmark::RegisterBenchmark(("ours/" + probe + "_1024x768/4x2_interpolation_" +
                                              (sharp ? "sharp_" : "smooth_") + (vector ? "vector" : "scalar"))
                                                 .c_str(),
                                             BM_InterpolationForm, convex, false, sharp, vector)
                    ->Unit(benchmark::kMillisecond)->UseRealTime();
        // Only the sharp variant is registered for 4x4, the combination that the 4x4 kind above
        // uses with SharpnessLines.
        for (bool vector : {true, false})
            benchmark::RegisterBenchmark(
                ("ours/" + probe + "_1024x768/4x4_interpolation_" + (vector ? "vector" : "scalar")).c_str(),
                BM_InterpolationForm, convex, true, true, vector)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        // Millidegrees: 20000 is registered as extended, 0 as plain.
        for (int extension : {0, 20000})
            benchmark::RegisterBenchmark(
                ("ours/calctables/" + probe + (extension ? "_extended" : "_plain") + "_1024x768").c_str(),
                BM_CalcTables, convex, extension)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

// Initialising this constant runs the registration before main, so the benchmarks are known when
// the library starts; the comma expression merely supplies a value.
const bool registeredScanConverter = (scanConverterBenchRegisterAll(), true);
} // namespace
