// The intima-media thickness chain on 300 x 100 and 600 x 200 wall regions,
// against OpenCV's closing (40 x 6), Gaussian blur (7 x 7, sigma 1) and
// Canny; the threshold engine on a 120 x 160 connectedness map, against
// OpenCV's triangle threshold, resize and filter2D.

#include "Measurements/CIMTEngine.h"
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"

#include <benchmark/benchmark.h>

#if KVZ_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Lumen, intima, media and adventitia scaled to the region height, with noise.
std::vector<unsigned char> wall(int width, int height)
{
    std::vector<unsigned char> image(std::size_t(width) * height);
    std::mt19937 random(3);
    const int scale = height / 100;
    for (int y = 0; y < height; ++y) {
        const int row = y / scale;
        const int value = row <= 28 ? 30 : row == 29 ? 75 : row <= 31 ? 120 : row <= 41 ? 60 : row == 42 ? 130 : 200;
        for (int x = 0; x < width; ++x)
            image[std::size_t(y) * width + x] = static_cast<unsigned char>(std::clamp(value + int(random() % 11) - 5, 0, 255));
    }
    return image;
}

Eigen::VectorXd discMap()
{
    Eigen::VectorXd map(120 * 160);
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            map[r + c * 120] = std::clamp(1.0 - (std::hypot(r - 60.0, c - 80.0) - 20.0) / 10.0, 0.0, 1.0);
    return map;
}

void imtChain(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto image = wall(width, height);
    CIMTEngine engine;
    engine.SetDimension(width, height);
    engine.SetBoundary(width + 2, height - 1, 0);
    for (auto _ : state) {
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
    const cv::Mat region(height, width, CV_8UC1, image.data());
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(40, 6));
    cv::Mat closed, smoothed, edges;
    for (auto _ : state) {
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
    for (int c = 0; c < 160; ++c)
        for (int r = 0; r < 120; ++r)
            bytes.at<unsigned char>(r, c) = static_cast<unsigned char>(map[r + c * 120] * 255);
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0.107f, 0.1131f, 0.107f, 0.1131f, 0.1196f, 0.1131f, 0.107f,
                            0.1131f, 0.107f);
    cv::Mat binary, large, smooth;
    for (auto _ : state) {
        cv::threshold(bytes, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_TRIANGLE);
        cv::resize(binary, large, cv::Size(), 2.0, 2.0, cv::INTER_NEAREST);
        cv::filter2D(large, smooth, CV_32F, kernel);
        benchmark::DoNotOptimize(smooth.data);
    }
}
BENCHMARK(openCvThreshold)->Name("reference/map threshold")->Unit(benchmark::kMillisecond);
#endif

} // namespace
