// The intima-media thickness chain on 300 x 100 and 600 x 200 wall regions,
// against OpenCV's closing (40 x 6), Gaussian blur (7 x 7, sigma 1) and
// Canny; the threshold engine on a 120 x 160 connectedness map, against
// OpenCV's triangle threshold, resize and filter2D; the fuzzy connectedness
// map of a 640 x 480 frame against OpenCV's fixed-range flood fill from the
// same seed.

#include "Measurements/CFuzzyRegionGrow.h"
#include "Measurements/CIMTEngine.h"
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"
#include "sysutil/kvzPath.h"

#include <benchmark/benchmark.h>

#if KVZ_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Lumen, intima, media and adventitia scaled to the region height, with noise.
std::vector<unsigned char> wall(int width, int height)
{
    std::vector<unsigned char> image(std::size_t(width) * height);
    std::mt19937 random(3);
    // Integer scale: 1 at height 100 and 2 at height 200. The height must be at least 100, since a
    // smaller one gives 0 here and the row division below would divide by zero.
    const int scale = height / 100;
    for (int y = 0; y < height; ++y) {
        const int row = y / scale;
        // Layers follow the scaled row, so at height 200 the transition row 29 covers y = 58 and
        // 59. With noise of -5 to 5 the pixels stay within 25 to 205.
        const int value = row <= 28 ? 30 : row == 29 ? 75 : row <= 31 ? 120 : row <= 41 ? 60 : row == 42 ? 130 : 200;
        for (int x = 0; x < width; ++x)
            image[std::size_t(y) * width + x] = static_cast<unsigned char>(std::clamp(value + int(random() % 11) - 5, 0, 255));
    }
    return image;
}

// Stored column by column (r + c * 120), with 120 rows and 160 columns. The value is 1 up to 20 px
// from (60, 80) and falls linearly to 0 at 30 px; at 25 px it is 1 - 5 / 10 = 0.5.
Eigen::VectorXd discMap()
{
    Eigen::VectorXd map(120 * 160);
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            map[r + c * 120] = std::clamp(1.0 - (std::hypot(r - 60.0, c - 80.0) - 20.0) / 10.0, 0.0, 1.0);
    return map;
}

// A dark disc of radius 80 px and a smaller one (30 ± 8) on a bright ground
// (170 ± 8), 640 x 480; the seed is the first disc's centre.
std::vector<unsigned char> discFrame()
{
    std::vector<unsigned char> image(640 * 480);
    // The fixed seed gives fuzzyMap and openCvFlood the same frame, so their times compare like
    // with like.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-8, 8);
    for (int r = 0; r < 480; ++r) {
        for (int c = 0; c < 640; ++c) {
            // The centres are about 273 px apart and the radii add up to 130, so bright ground
            // separates the two discs.
            const bool dark = std::hypot(c - 320.0, r - 240.0) <= 80.0 || std::hypot(c - 560.0, r - 110.0) <= 50.0;
            image[std::size_t(r) * 640 + c] = static_cast<unsigned char>((dark ? 30 : 170) + noise(random));
        }
    }
    return image;
}

// The lookup table goes to a folder of the run's own.
struct LookupFolder {
    LookupFolder()
        : path(std::filesystem::temp_directory_path() / ("kvz-bench-lut-" + std::to_string(::getpid())))
    {
        // The folder has to exist and be registered before a grow is initialised. fuzzyMap
        // declares this object first, so it also outlives the grow.
        std::filesystem::create_directories(path);
        kvzPath::setPath(kvzPath::AutoFollicleLUT, path.wstring());
    }
    ~LookupFolder()
    {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void fuzzyMap(benchmark::State& state)
{
    const LookupFolder folder;
    const auto image = discFrame();
    const std::vector<unsigned char> mask(image.size(), 255);
    CFuzzyRegionGrow grow;
    grow.initFuzzyRegionGrow(image.data(), mask.data(), 640, 480); // the table once, as for a live stream
    for (auto _ : state) {
        // Preparing the frame is inside the timed loop, so the result is the cost of a new frame
        // plus the growth from one seed.
        grow.initFuzzyRegionGrow(image.data(), mask.data(), 640, 480);
        // The seed is in quarter-scale coordinates: the disc centre (320, 240) becomes (80, 60).
        grow.ConstructFuzzyConnectednessMap(UPoint(80, 60));
        benchmark::DoNotOptimize(grow.getFC().data());
    }
}
BENCHMARK(fuzzyMap)->Name("ours/fuzzy map")->Unit(benchmark::kMillisecond);

void imtChain(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto image = wall(width, height);
    CIMTEngine engine;
    engine.SetDimension(width, height);
    engine.SetBoundary(width + 2, height - 1, 0);
    for (auto _ : state) {
        // The region is handed over again in each iteration, so this step counts towards the
        // chain's time. The corners span the whole image.
        engine.ResizeInput(image.data(), UPoint(0, 0), UPoint(width - 1, height - 1));
        benchmark::DoNotOptimize(engine.ProcessingChain(true));
    }
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
}
BENCHMARK(imtChain)->Name("ours/IMT chain")->Args({300, 100})->Args({600, 200})->Unit(benchmark::kMillisecond);

void thresholdEngine(benchmark::State& state)
{
    const Eigen::VectorXd map = discMap();
    CThreshFuzzyConnectedMapEngine engine;
    Eigen::MatrixXd out;
    std::vector<double> thresholds;
    for (auto _ : state) {
        engine.setFc(map, 120, 160);
        engine.findThresh(out, thresholds, -1, 2.0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(thresholdEngine)->Name("ours/map threshold")->Unit(benchmark::kMillisecond);

#if KVZ_HAVE_OPENCV
void openCvWall(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    auto image = wall(width, height);
    // The Mat wraps the vector's pixels without copying them, so image must outlive region.
    const cv::Mat region(height, width, CV_8UC1, image.data());
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(40, 6));
    cv::Mat closed, smoothed, edges;
    for (auto _ : state) {
        // Each step reads the output of the one before. The three Mats live outside the loop, so
        // their buffers are reused after the first iteration.
        cv::morphologyEx(region, closed, cv::MORPH_CLOSE, element);
        cv::GaussianBlur(closed, smoothed, cv::Size(7, 7), 1.0);
        cv::Canny(smoothed, edges, 5, 50);
        benchmark::DoNotOptimize(edges.data);
    }
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
}
BENCHMARK(openCvWall)->Name("reference/IMT chain")->Args({300, 100})->Args({600, 200})->Unit(benchmark::kMillisecond);

void openCvThreshold(benchmark::State& state)
{
    const Eigen::VectorXd map = discMap();
    cv::Mat bytes(120, 160, CV_8UC1);
    // Turns the column-major map into a row-major byte image outside the timing. The cast
    // truncates: 0.5 * 255 = 127.5 becomes 127.
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            bytes.at<unsigned char>(r, c) = static_cast<unsigned char>(map[r + c * 120] * 255);
    // The weights add up to 1 (4 * 0.107 + 4 * 0.1131 + 0.1196), so flat areas keep their level.
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0.107f, 0.1131f, 0.107f, 0.1131f, 0.1196f, 0.1131f, 0.107f,
                            0.1131f, 0.107f);
    cv::Mat binary, large, smooth;
    for (auto _ : state) {
        // The triangle method picks the threshold itself, so the 0 passed here has no effect.
        cv::threshold(bytes, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_TRIANGLE);
        // The empty size lets the factors decide: 160 x 120 becomes 320 x 240. Nearest neighbour
        // keeps the image at 0 and 255.
        cv::resize(binary, large, cv::Size(), 2.0, 2.0, cv::INTER_NEAREST);
        cv::filter2D(large, smooth, CV_32F, kernel);
        benchmark::DoNotOptimize(smooth.data);
    }
}
BENCHMARK(openCvThreshold)->Name("reference/map threshold")->Unit(benchmark::kMillisecond);

void openCvFlood(benchmark::State& state)
{
    auto image = discFrame();
    const cv::Mat frame(480, 640, CV_8UC1, image.data());
    cv::Mat filled;
    for (auto _ : state) {
        // floodFill writes into its image, so each iteration needs a fresh copy; the copy is part
        // of the measured time.
        frame.copyTo(filled);
        // With a fixed range, pixels are compared with the seed, not with their neighbours. Disc
        // values lie in 22 to 38, so they differ from the seed by at most 16 and pass the limit of
        // 20; the ground starts at 162 and stops the fill.
        cv::floodFill(filled, cv::Point(320, 240), cv::Scalar(255), nullptr, cv::Scalar(20), cv::Scalar(20),
                      4 | cv::FLOODFILL_FIXED_RANGE);
        benchmark::DoNotOptimize(filled.data);
    }
}
BENCHMARK(openCvFlood)->Name("reference/fuzzy map")->Unit(benchmark::kMillisecond);
#endif

} // namespace
