// Image kernels on one 1024 x 768 8-bit frame (float frame for Average), each
// timed against the OpenCV call that does the same job in the same run:
// the 3x3 and 5x5 medians against cv::medianBlur, PersistImage and the
// weighted float Average against cv::addWeighted, SumAbsDiff against
// cv::norm(NORM_L1). Each benchmark's own time is the kernel's; the counter
// "per_opencv" is kernel time / OpenCV time (1.5 or less meets the goal).
// OpenCV runs on one thread, like the kernels.
// The colour estimators run on a 128-line x 256-sample frame of 12-sample
// ensembles: per sample position one AutoCorrelateSSE and the two
// MixingClutter rotations of the clutter filter; they report frames/s.

#include "BenchFrames.h"
#include "vectormath/CVectormath.h"

#include <benchmark/benchmark.h>

#if defined(KVZ_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kCols = 1024;
constexpr int kRows = 768;
// 1024 * 768 = 786432. The 8-bit benchmarks also pass this as their bytes per frame; the float one
// multiplies it by 4.
constexpr int kPixels = kCols * kRows;

struct ImageKernelsVsOpenCvBenchAlignedDeleter
{
    // Memory from aligned_malloc has to go back through aligned_free, so the default delete[]
    // would not match. No element destructors run, which limits the buffers to plain types such as
    // float and unsigned char.
    void operator()(void* p) const { CVectormath::aligned_free(p); }
};

// The elements are not given values here, so a caller fills whatever is read later. The byte count
// is narrowed to unsigned and must fit in it; the largest request in these benchmarks is 786432 *
// 4 = 3145728 bytes.
template <typename T>
std::unique_ptr<T[], ImageKernelsVsOpenCvBenchAlignedDeleter> alignedBuffer(std::size_t n)
{
    return std::unique_ptr<T[], ImageKernelsVsOpenCvBenchAlignedDeleter>(static_cast<T*>(CVectormath::aligned_malloc(unsigned(n * sizeof(T)), 16)));
}

std::vector<unsigned char> testFrame(unsigned seed)
{
    return kvzbench::speckleFrame(kCols, kRows, seed);
}

// The steady clock never runs backwards, so a change of the system time cannot distort a result.
// The indirect call through std::function is inside the measured span, for the kernel and its
// reference alike.
double secondsOf(const std::function<void()>& work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Times the kernel as the benchmark's own time and, when OpenCV is there, its
// counterpart alongside.
void runCompared(benchmark::State& state, const std::function<void()>& kernel,
                 const std::function<void()>& reference, std::int64_t bytesPerFrame)
{
#if defined(KVZ_BENCH_OPENCV)
    // This setting holds for the whole process, and it has to be made before the first timed
    // reference call.
    cv::setNumThreads(1);
#endif
    double kernelTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        const double k = secondsOf(kernel);
        // Only the kernel's seconds are reported. The reference runs in the same iteration but
        // stays out of the benchmark's time, which works only because these benchmarks are
        // registered with UseManualTime.
        state.SetIterationTime(k);
        kernelTotal += k;
        // An empty std::function tests false, so a build without OpenCV skips the call and leaves
        // referenceTotal at 0.
        if (reference)
            referenceTotal += secondsOf(reference);
    }
    state.SetBytesProcessed(state.iterations() * bytesPerFrame);
    // A plain quotient of the kernel's own seconds: 200 iterations that took the kernel 0.5 s in
    // total give 400, however long the reference ran.
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) / kernelTotal);
    // Without a reference the total is 0; the counter is then left out instead of dividing by
    // zero.
    if (referenceTotal > 0)
        state.counters["per_opencv"] = kernelTotal / referenceTotal;
}

#if defined(KVZ_BENCH_OPENCV)
using Reference = std::function<void()>;
// The lambda captures the caller's locals by reference, so the matrices and buffers it names must
// live until runCompared returns. Commas are fine inside the call's own parentheses, but one at
// the top level would split the macro argument.
#define KVZ_OPENCV(expr) Reference([&] { expr; })
#else
// The argument is dropped unexpanded, so the cv names in it need not exist in this build. The
// empty function tells runCompared that there is nothing to compare with.
#define KVZ_OPENCV(expr) std::function<void()>()
#endif

void BM_Median(benchmark::State& state, int window)
{
    const auto src = testFrame(unsigned(window));
    std::vector<unsigned char> dst(kPixels), ref(kPixels);
    using ByteFilter = void (*)(unsigned char*, const unsigned char*, int, int, int);
    // Any window other than 3 selects the 5x5 kernel, while cv::medianBlur gets the number itself,
    // so only 3 and 5 compare like with like. The casts give both branches the same pointer type.
    const ByteFilter kernel = window == 3 ? ByteFilter(&CVectormath::MedianFilter2DWin3)
                                          : ByteFilter(&CVectormath::MedianFilter2DWin5);
#if defined(KVZ_BENCH_OPENCV)
    // This is a header over the vector's memory, without a copy. The const_cast is there because
    // the constructor takes a non-const pointer; the matrix serves as the source only.
    const cv::Mat s(kRows, kCols, CV_8UC1, const_cast<unsigned char*>(src.data()));
    // The output already has the size and type that medianBlur produces, so OpenCV writes into ref
    // and no allocation falls into the timed call.
    cv::Mat d(kRows, kCols, CV_8UC1, ref.data());
#endif
    runCompared(
        state, [&] { kernel(dst.data(), src.data(), kCols, kCols, kRows); },
        KVZ_OPENCV(cv::medianBlur(s, d, window)), kPixels);
}

// The persisted frame is both input and output of the kernel, so each iteration blends into the
// result of the one before.
void BM_PersistImage(benchmark::State& state)
{
    const auto current = testFrame(3);
    auto persisted = testFrame(4);
    std::vector<unsigned char> ref(kPixels);
#if defined(KVZ_BENCH_OPENCV)
    const cv::Mat c(kRows, kCols, CV_8UC1, const_cast<unsigned char*>(current.data()));
    // This views the buffer that the kernel updates, and the reference runs after the kernel, so
    // it blends with the updated frame. A new pixel of 160 over a persisted 80 gives 160 * 0.875 +
    // 80 * 0.125 = 150.
    const cv::Mat p(kRows, kCols, CV_8UC1, persisted.data());
    cv::Mat d(kRows, kCols, CV_8UC1, ref.data());
#endif
    // Persistence level 1: 14/16 of the new frame, 2/16 of the persisted one.
    runCompared(
        state,
        [&] { CVectormath::PersistImage(current.data(), persisted.data(), persisted.data(), 14, 2, kPixels); },
        KVZ_OPENCV(cv::addWeighted(c, 14.0 / 16, p, 2.0 / 16, 0.0, d)), kPixels);
}

void BM_AverageFloat(benchmark::State& state)
{
    // The fixed seed gives each run of the benchmark the same input.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1000);
    auto a = alignedBuffer<float>(kPixels);
    auto b = alignedBuffer<float>(kPixels);
    auto dst = alignedBuffer<float>(kPixels);
    auto ref = alignedBuffer<float>(kPixels);
    for (int i = 0; i < kPixels; ++i) {
        a[i] = u(rng);
        b[i] = u(rng);
    }
#if defined(KVZ_BENCH_OPENCV)
    const cv::Mat ma(kRows, kCols, CV_32FC1, a.get());
    const cv::Mat mb(kRows, kCols, CV_32FC1, b.get());
    cv::Mat d(kRows, kCols, CV_32FC1, ref.get());
#endif
    // The single weight 0.25 belongs to the first input and the second gets the remaining 0.75, as
    // the reference spells out: 200 and 400 average to 50 + 300 = 350.
    runCompared(
        state, [&] { CVectormath::Average(dst.get(), a.get(), b.get(), kPixels, 0.25f); },
        KVZ_OPENCV(cv::addWeighted(ma, 0.25, mb, 0.75, 0.0, d)), std::int64_t(kPixels) * 4);
}

void BM_SumAbsDiff(benchmark::State& state)
{
    auto a = alignedBuffer<unsigned char>(kPixels);
    auto b = alignedBuffer<unsigned char>(kPixels);
    const auto fa = testFrame(6);
    const auto fb = testFrame(7);
    // The frames arrive in ordinary vectors, so they are copied into buffers allocated with
    // 16-byte alignment before the timing starts.
    std::copy(fa.begin(), fa.end(), a.get());
    std::copy(fb.begin(), fb.end(), b.get());
    long long sum = 0;
    double ref = 0;
#if defined(KVZ_BENCH_OPENCV)
    const cv::Mat ma(kRows, kCols, CV_8UC1, a.get());
    const cv::Mat mb(kRows, kCols, CV_8UC1, b.get());
#endif
    runCompared(
        state, [&] { benchmark::DoNotOptimize(sum = CVectormath::SumAbsDiff(a.get(), b.get(), kPixels)); },
        KVZ_OPENCV(benchmark::DoNotOptimize(ref = cv::norm(ma, mb, cv::NORM_L1))), kPixels);
    // The inputs never change, so the sums of the last iteration stand for the whole run. Exact
    // comparison is sound: the largest possible sum, 255 * 786432 = 200540160, is an integer that
    // a double holds exactly. A ref of 0, as in a build without OpenCV, skips the check.
    if (ref != 0 && double(sum) != ref)
        state.SkipWithError("SumAbsDiff and cv::norm disagree");
}

// ---- colour estimators ---------------------------------------------------------

constexpr int kColourLines = 128;
constexpr int kColourSamples = 256;
// Twelve floats take 48 bytes, a multiple of 16, so each ensemble starts on a 16-byte boundary
// just as its buffer does. A length that is not a multiple of 4 would lose that.
constexpr int kEnsemble = 12;

void BM_ColourEstimators(benchmark::State& state)
{
    const int positions = kColourLines * kColourSamples;
    std::mt19937 rng(8);
    std::normal_distribution<float> n(0, 100);
    auto re = alignedBuffer<float>(std::size_t(positions) * kEnsemble);
    auto im = alignedBuffer<float>(std::size_t(positions) * kEnsemble);
    for (int i = 0; i < positions * kEnsemble; ++i) {
        re[i] = n(rng);
        im[i] = n(rng);
    }
    std::vector<float> variance(positions), power(positions);
    for (auto _ : state) {
        for (int p = 0; p < positions; ++p) {
            // Ensembles lie one after another, so position 2 starts at element 24.
            float* I = re.get() + p * kEnsemble;
            float* Q = im.get() + p * kEnsemble;
            float corrRe, corrIm;
            CVectormath::AutoCorrelateSSE(kEnsemble, I, Q, &variance[p], &power[p], &corrRe, &corrIm);
            // atan2 takes the signs of both parts into account and gives an angle from -pi to pi.
            // Its cost is part of the timed work.
            const float phase = std::atan2(corrIm, corrRe);
            CVectormath::MixingClutter(kEnsemble, I, Q, -phase);
            CVectormath::MixingClutter(kEnsemble, I, Q, phase);
        }
        // Nothing here reads variance or power afterwards; the barrier makes the compiler treat
        // the writes to memory as observed.
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * positions);
}
} // namespace

// The first 3 only labels the case, the second is the window. UseManualTime is required because
// runCompared reports its time through SetIterationTime.
BENCHMARK_CAPTURE(BM_Median, 3, 3)->Name("opencv_compared/median3x3_u8_1024x768")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Median, 5, 5)->Name("opencv_compared/median5x5_u8_1024x768")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistImage)->Name("opencv_compared/persist_u8_1024x768")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageFloat)->Name("opencv_compared/average_f32_1024x768")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumAbsDiff)->Name("opencv_compared/sumabsdiff_u8_1024x768")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourEstimators)->Name("colour/autocorr_mixing_128x256x12")->Unit(benchmark::kMillisecond)->UseRealTime();
