// The panorama's hot paths with the default motion table (64 x 616 pixels,
// 4437 motions, 350 MB): the search's candidate scoring over a band of
// 64 x 370 rows (675 candidates, one registration after the first), the
// registration of a synthetic sweep through CPanoramic (frames/s, composition
// included), a 60-frame composition, and the table's build and load (MB/s).
// Scoring and composition run beside their OpenCV counterparts on one
// thread ("reference/").

#include "Panoramic/FrameMatcher.h"
#include "Panoramic/PanoTable.h"
#include "Panoramic/Panoramic.h"
#include "commonui/MatrixFunctions.h"
#include "sysutil/kvzPath.h"

#include "BenchReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#ifdef KVZ_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

const int* kParams = CPanoramic::kDefaultTableParams;
constexpr int kW = 64;
constexpr int kH = 616;
constexpr int kBandTop = 123;
constexpr int kBandRows = 370;
constexpr int kSweepFrames = 200;
constexpr int kComposedFrames = 60;

std::filesystem::path scratch()
{
    static const std::filesystem::path folder = [] {
        char pattern[] = "/tmp/pano_bench_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::filesystem::path(made ? made : "/tmp");
    }();
    return folder;
}

std::wstring tableFile()
{
    return (scratch() / "Panoramic" / "MotionTable.dat").wstring();
}

double tableBytes()
{
    return 44.0 + 9.0 * 17 * 29 * kW * kH * 2;
}

// The default table, built and saved once for the whole run.
std::unique_ptr<CPanoTable>& sharedTable()
{
    static std::unique_ptr<CPanoTable> table;
    if (!table) {
        table = std::make_unique<CPanoTable>();
        table->CreateTable(kParams);
        std::filesystem::create_directories(scratch() / "Panoramic");
        table->SaveToDisk(tableFile());
    }
    return table;
}

std::vector<uint8_t> speckle(std::mt19937& random)
{
    std::vector<uint8_t> frame(std::size_t(kW) * kH);
    for (auto& p : frame)
        p = uint8_t(1 + random() % 255);
    return frame;
}

// The previous frame seen through a grid motion, fresh speckle where nothing maps.
std::vector<uint8_t> moved(CPanoTable& table, const std::vector<uint8_t>& frame, int dx, int dy, int dt,
                           std::mt19937& random)
{
    const uint16_t* map = nullptr;
    table.GetTableAddress(dx, dy, dt, &map);
    std::vector<uint8_t> next(frame.size());
    for (std::size_t k = 0; k < next.size(); ++k)
        next[k] = map[k] == CPanoTable::kOutside ? uint8_t(1 + random() % 255) : frame[map[k]];
    return next;
}

struct Candidate {
    int dx, dy, dt;
};

// The 675 candidates around a previous motion of (4, 0, 0).
std::vector<Candidate> candidates()
{
    std::vector<Candidate> all;
    for (int dy = -2; dy <= 2; dy += 1)
        for (int dx = 4 - 8; dx <= 4 + 8; dx += 2)
            for (int dt = -14; dt <= 14; dt += 2)
                all.push_back({dx, dy, dt});
    return all;
}

void setRates(benchmark::State& state, double perIteration, double frames)
{
    state.SetItemsProcessed(int64_t(state.iterations() * perIteration));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

void TableBuild(benchmark::State& state)
{
    for (auto _ : state) {
        CPanoTable table;
        benchmark::DoNotOptimize(table.CreateTable(kParams));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * tableBytes()));
}

void TableLoad(benchmark::State& state)
{
    sharedTable();
    for (auto _ : state) {
        CPanoTable table;
        int header[CPanoTable::ParamCount];
        benchmark::DoNotOptimize(table.LoadTable(tableFile(), header, true));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * tableBytes()));
}

struct ScoringFrames {
    ScoringFrames()
    {
        std::mt19937 random(7);
        reference = speckle(random);
        current = moved(*sharedTable(), reference, 4, 0, 2, random);
    }
    std::vector<uint8_t> reference;
    std::vector<uint8_t> current;
};

void OursScore675(benchmark::State& state)
{
    const ScoringFrames frames;
    const auto all = candidates();
    FrameMatcher matcher;
    CPanoTable& table = *sharedTable();
    for (auto _ : state) {
        double best = 2e9;
        for (const Candidate& c : all) {
            const uint16_t* map = nullptr;
            table.GetTableAddress(c.dx, c.dy, c.dt, &map);
            double cost = 0;
            matcher.MeanAbsDiff(frames.reference.data(), frames.current.data(), kW, kBandTop, kBandTop + kBandRows,
                                map, &cost);
            best = cost < best ? cost : best;
        }
        benchmark::DoNotOptimize(best);
    }
    // Items are candidates; a registration is 675 of them.
    state.SetItemsProcessed(int64_t(state.iterations() * all.size()));
}

#ifdef KVZ_BENCH_OPENCV
// The table's affine map of a current pixel onto the reference, about the
// frame centre, for warpAffine's inverse mapping.
cv::Mat candidateMatrix(const Candidate& c)
{
    double m[9];
    MAT_GenerateRotationMatrix(c.dx, c.dy, c.dt, m);
    const double cx = kW / 2, cy = kH / 2;
    cv::Mat a(2, 3, CV_64F);
    a.at<double>(0, 0) = m[0];
    a.at<double>(0, 1) = m[1];
    a.at<double>(0, 2) = cx + m[2] - m[0] * cx - m[1] * (cy - kBandTop);
    a.at<double>(1, 0) = m[3];
    a.at<double>(1, 1) = m[4];
    a.at<double>(1, 2) = cy + m[5] - m[3] * cx - m[4] * (cy - kBandTop);
    return a;
}

void ReferenceScore675(benchmark::State& state)
{
    ScoringFrames frames;
    const auto all = candidates();
    std::vector<cv::Mat> matrices;
    for (const Candidate& c : all)
        matrices.push_back(candidateMatrix(c));
    const cv::Mat reference(kH, kW, CV_8U, frames.reference.data());
    const cv::Mat band(kBandRows, kW, CV_8U, frames.current.data() + kBandTop * kW);
    cv::Mat warped;
    for (auto _ : state) {
        double best = 2e9;
        for (const cv::Mat& m : matrices) {
            cv::warpAffine(reference, warped, m, band.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
            const double cost = cv::norm(warped, band, cv::NORM_L1) / (kW * kBandRows);
            best = cost < best ? cost : best;
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * all.size()));
}
#endif

// 60 frames, each 4 columns on from the one before, with a slow turn.
struct Composition {
    Composition()
    {
        std::mt19937 random(11);
        frame = speckle(random);
        double previous[9];
        MAT_MakeIdentity(previous, 3);
        const double hw = kW * 0.5, hh = kH * 0.5;
        const double corners[4][3] = {{-hw, -hh, 1}, {hw, -hh, 1}, {-hw, hh, 1}, {hw, hh, 1}};
        double maxX = hw, minX = -hw, maxY = hh, minY = -hh;
        for (int i = 0; i < kComposedFrames; ++i) {
            double motion[9];
            MAT_GenerateRotationMatrix(4, 0, i % 2 ? 2 : -2, motion);
            Placed p;
            MAT_Transform(&p.maxX, &p.minX, &p.maxY, &p.minY, corners[0], corners[1], corners[2], corners[3],
                          previous, motion, p.chained);
            std::copy(p.chained, p.chained + 9, previous);
            maxX = std::max(maxX, p.maxX), minX = std::min(minX, p.minX);
            maxY = std::max(maxY, p.maxY), minY = std::min(minY, p.minY);
            placed.push_back(p);
        }
        width = int(maxX - minX + 15.0);
        height = int(maxY - minY + 15.0);
        tx = int(5 + hw);
        ty = int(5 + hh);
    }
    struct Placed {
        double chained[9];
        double maxX, minX, maxY, minY;
    };
    std::vector<uint8_t> frame;
    std::vector<Placed> placed;
    int width = 0, height = 0, tx = 0, ty = 0;
};

void OursCompose60(benchmark::State& state)
{
    const Composition c;
    std::vector<uint8_t> canvas(std::size_t(c.width) * c.height);
    std::vector<int32_t> weights(canvas.size());
    for (auto _ : state) {
        std::fill(canvas.begin(), canvas.end(), 0);
        std::fill(weights.begin(), weights.end(), 0);
        for (const auto& p : c.placed)
            CPanoramic::TransformDraw(canvas.data(), weights.data(), c.frame.data(), c.width, c.height, kW, kH,
                                      p.maxX + 3, p.minX, p.maxY + 3, p.minY, c.tx, c.ty, p.chained);
        benchmark::DoNotOptimize(canvas.data());
    }
    setRates(state, double(kComposedFrames) * kW * kH, kComposedFrames);
}

#ifdef KVZ_BENCH_OPENCV
void ReferenceCompose60(benchmark::State& state)
{
    const Composition c;
    const cv::Mat frame(kH, kW, CV_8U, const_cast<uint8_t*>(c.frame.data()));
    std::vector<cv::Mat> matrices;
    for (const auto& p : c.placed) {
        // Frame pixel -> canvas: translate to the frame centre, chained, then the anchor's place.
        cv::Mat a(2, 3, CV_64F);
        for (int r = 0; r < 2; ++r) {
            a.at<double>(r, 0) = p.chained[3 * r];
            a.at<double>(r, 1) = p.chained[3 * r + 1];
            a.at<double>(r, 2) = p.chained[3 * r + 2] - p.chained[3 * r] * kW * 0.5 -
                                 p.chained[3 * r + 1] * kH * 0.5 + (r == 0 ? c.tx : c.ty);
        }
        matrices.push_back(a);
    }
    cv::Mat canvas(c.height, c.width, CV_8U);
    for (auto _ : state) {
        canvas.setTo(0);
        for (const cv::Mat& m : matrices)
            cv::warpAffine(frame, canvas, m, canvas.size(), cv::INTER_NEAREST, cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(canvas.data);
    }
    setRates(state, double(kComposedFrames) * kW * kH, kComposedFrames);
}
#endif

void OursRegisterSweep(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> sweep;
    {
        std::mt19937 random(3);
        sweep.push_back(speckle(random));
        const Candidate steps[] = {{4, 0, 0}, {4, 1, 2}, {6, 0, 0}, {4, -1, -2}};
        for (int i = 1; i < kSweepFrames; ++i) {
            const Candidate& s = steps[i % 4];
            sweep.push_back(moved(*sharedTable(), sweep.back(), s.dx, s.dy, s.dt, random));
        }
    }
    sharedTable().reset(); // CPanoramic loads its own copy
    kvzPath::setPath(kvzPath::Panoramic, (scratch() / "Panoramic").wstring() + L"/");
    CPanoramic pano;
    if (!pano.Init()) {
        state.SkipWithError("the panorama could not load its table");
        return;
    }
    pano.SetImageDims(kW, kH);
    // 386 rows leave a 370-row band inside the search's row margins.
    pano.SetROI(0, 386);
    int unmatched = 0;
    for (auto _ : state) {
        pano.StartAcquisition(100, 100);
        for (const auto& frame : sweep)
            pano.AddImage(frame.data());
        pano.EndAcquisition(false);
        unmatched += pano.GetUnmatchedCount();
    }
    state.counters["unmatched"] = unmatched;
    setRates(state, 675.0 * (kSweepFrames - 1), kSweepFrames - 1);
}

} // namespace

BENCHMARK(TableBuild)->Name("ours/table build")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(TableLoad)->Name("ours/table load (checked)")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(OursScore675)->Name("ours/score 675 candidates 64x370")->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef KVZ_BENCH_OPENCV
BENCHMARK(ReferenceScore675)->Name("reference/score 675 candidates 64x370")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(OursCompose60)->Name("ours/compose 60 frames")->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef KVZ_BENCH_OPENCV
BENCHMARK(ReferenceCompose60)->Name("reference/compose 60 frames")->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(OursRegisterSweep)->Name("ours/register 200-frame sweep")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime(); // the registration runs on a thread of its own

int main(int argc, char** argv)
{
    const int result = kvzbench::runBenchmarks(argc, argv, "ours/",
                                               "Panorama against OpenCV on one thread (same run); items are "
                                               "candidates for scoring and the sweep, pixels for composition:");
    std::error_code ignored;
    std::filesystem::remove_all(scratch(), ignored);
    return result;
}
