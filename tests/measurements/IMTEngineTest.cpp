#include "Measurements/CIMTEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Opens the stages so that each can be fed and read on its own buffers.
class IMTEngineTestEngine : public CIMTEngine {
public:
    using CIMTEngine::CalcCanny;
    using CIMTEngine::ClosingOperation;
    using CIMTEngine::Convolution;
    using CIMTEngine::Dilation;
    using CIMTEngine::Erosion;
    using CIMTEngine::HysteresisThresholding;
    using CIMTEngine::IsolateTwoLines;
    using CIMTEngine::LongLineConnection;
    using CIMTEngine::NonMaximumSuppresion;
    using CIMTEngine::SearchEndPoints;
    using CIMTEngine::ShortLineConnection;
    using CIMTEngine::m_edgePoints;
    using CIMTEngine::m_isolatedPoints;
    using CIMTEngine::m_kernel;
    using CIMTEngine::m_leftEnds;

    // An engine whose region is a blank width × height image.
    IMTEngineTestEngine(int width, int height)
        : m_blank(std::size_t(width) * height, 0)
    {
        SetDimension(width, height);
        SetBoundary(width + 2, height - 1, 0);
        EXPECT_TRUE(ResizeInput(m_blank.data(), UPoint(0, 0), UPoint(width - 1, height - 1)));
    }
    unsigned char& r(int x, int y) { return m_roiData[y * m_roiWidth + x]; }
    unsigned char& e(int x, int y) { return edgeMap()[y * m_roiWidth + x]; }
    float& m(int x, int y) { return floats()[y * m_roiWidth + x]; }
    unsigned char* roi() { return m_roiData; }

private:
    std::vector<unsigned char> m_blank;
};

// The carotid wall: lumen, intima, media and adventitia with one-row ramps.
std::vector<unsigned char> layeredWall(int width, int height, int noise, bool mirrored)
{
    std::vector<unsigned char> image(std::size_t(width) * height);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> jitter(-noise, noise);
    for (int y = 0; y < height; ++y) {
        const int value = y <= 28 ? 30 : y == 29 ? 75 : y <= 31 ? 120 : y <= 41 ? 60 : y == 42 ? 130 : 200;
        const int row = mirrored ? height - 1 - y : y;
        for (int x = 0; x < width; ++x)
            image[row * width + x] = static_cast<unsigned char>(std::clamp(value + jitter(random), 0, 255));
    }
    return image;
}

int runChain(CIMTEngine& engine, const std::vector<unsigned char>& image, int width, int height, bool lower)
{
    engine.SetDimension(width, height);
    engine.SetBoundary(width + 2, height - 1, 0);
    engine.ResizeInput(image.data(), UPoint(0, 0), UPoint(width - 1, height - 1));
    return engine.ProcessingChain(lower);
}

TEST(IMTEngineTest, KernelIsTheUnitGaussianOfSevenTaps)
{
    IMTEngineTestEngine engine(8, 8);
    const float expected[] = {0.004433f, 0.054006f, 0.242036f, 0.399050f, 0.242036f, 0.054006f, 0.004433f};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(engine.m_kernel[i], expected[i], 1e-6) << i;
}

TEST(IMTEngineTest, BlockClosingEqualsABruteForceClosingUpToTheLineEnds)
{
    // The block method's window of o[i] is i - k/2 .. i - k/2 + k - 1; near
    // the line start it takes the whole first block.
    auto window = [](int i, int k, int length) {
        const int first = i - k / 2;
        const int last = first < 0 ? k - 1 : first + k - 1;
        return std::pair{std::max(first, 0), std::min(last, length - 1)};
    };
    auto pass = [&](std::vector<int> image, int w, int h, bool rows, int k, bool dilate) {
        std::vector<int> out(image.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto [lo, hi] = window(rows ? x : y, k, rows ? w : h);
                int best = dilate ? 0 : 255;
                for (int j = lo; j <= hi; ++j) {
                    const int v = rows ? image[y * w + j] : image[j * w + x];
                    best = dilate ? std::max(best, v) : std::min(best, v);
                }
                out[y * w + x] = best;
            }
        return out;
    };
    for (const auto& [w, h] : {std::pair{97, 23}, std::pair{80, 12}, std::pair{13, 5}}) {
        // The closing, and its dilation and erosion one after the other.
        IMTEngineTestEngine engine(w, h), apart(w, h);
        std::mt19937 random(w);
        std::vector<int> image(std::size_t(w) * h);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = int(random() % 256);
            engine.roi()[i] = apart.roi()[i] = static_cast<unsigned char>(image[i]);
        }
        image = pass(pass(image, w, h, true, 40, true), w, h, false, 6, true);
        image = pass(pass(image, w, h, false, 6, false), w, h, true, 40, false);
        engine.ClosingOperation();
        apart.Dilation();
        apart.Erosion();
        for (int i = 0; i < w * h; ++i) {
            ASSERT_EQ(engine.roi()[i], image[i]) << w << "x" << h << " at " << i % w << "," << i / w;
            ASSERT_EQ(apart.roi()[i], image[i]) << w << "x" << h << " at " << i % w << "," << i / w;
        }
    }
}

TEST(IMTEngineTest, SmoothingAndGradientEqualPlainPerPixelSums)
{
    // The smoothing against the direct 7 x 7 sum with edges repeated, and the
    // gradient against a per-pixel form that reads 0 outside the image; the
    // sizes include lines narrower than the kernel.
    for (const auto& [w, h] : {std::pair{31, 17}, std::pair{3, 9}, std::pair{1, 5}, std::pair{6, 1}, std::pair{2, 2}}) {
        IMTEngineTestEngine engine(std::max(w, 8), std::max(h, 8));
        std::mt19937 random(w * 100 + h);
        std::vector<unsigned char> image(std::size_t(w) * h);
        for (auto& v : image)
            v = static_cast<unsigned char>(random() % 256);
        std::vector<float> smoothed(image.size());
        ASSERT_TRUE(engine.Convolution(image.data(), smoothed.data(), 7, w, h));
        std::vector<float> gradient = smoothed;
        ASSERT_TRUE(engine.CalcCanny(gradient.data(), w, h));
        auto pixel = [&, w = w, h = h](int x, int y) { return float(image[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]); };
        auto s = [&, w = w, h = h](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : smoothed[y * w + x]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double direct = 0.0;
                for (int i = 0; i < 7; ++i)
                    for (int j = 0; j < 7; ++j)
                        direct += double(engine.m_kernel[i]) * engine.m_kernel[j] * pixel(x + j - 3, y + i - 3);
                ASSERT_NEAR(smoothed[y * w + x], direct, 1e-3) << w << "x" << h << " at " << x << "," << y;
                const float gx = s(x + 1, y) - s(x - 1, y) + (s(x + 1, y + 1) - s(x - 1, y - 1) + s(x + 1, y - 1) - s(x - 1, y + 1)) / 2.0f;
                const float gy = s(x, y + 1) - s(x, y - 1) + (s(x + 1, y + 1) - s(x - 1, y - 1) - s(x + 1, y - 1) + s(x - 1, y + 1)) / 2.0f;
                ASSERT_NEAR(gradient[y * w + x], std::hypot(gx, gy), 1e-3) << w << "x" << h << " at " << x << "," << y;
            }
    }
}

TEST(IMTEngineTest, DirectionCodesAtTheSectorBorders)
{
    struct Case {
        double theta;
        int code;
    };
    for (const Case c : {Case{0, 0}, {22.5, 0}, {22.6, 1}, {67.5, 3}, {-67.5, 2}, {112.5, 2}, {-112.5, 1},
                         {157.5, 3}, {157.6, 0}, {-157.5, 0}, {-157.4, 1}, {-180, 0}, {180, 0}, {-30, 3}})
        EXPECT_EQ(CIMTEngine::DirectionCode(c.theta), c.code) << c.theta;

    // Codes from the two gradient parts agree with atan2's, also on the axes,
    // at zero and right at the sector borders.
    auto byAngle = [](double u, double v) { return CIMTEngine::DirectionCode(std::atan2(u, v) * 180.0 / M_PI); };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> part(-255.0f, 255.0f);
    std::vector<std::pair<double, double>> pairs{{0, 0}, {-0.0, 0}, {0, -0.0}, {-0.0, -0.0}, {0, 3}, {0, -3}, {3, 0}, {-3, 0}, {2, 2}, {-2, 2}, {2, -2}};
    for (int i = 0; i < 20000; ++i)
        pairs.emplace_back(part(random), part(random));
    for (const double border : {22.5, 67.5, 112.5, 157.5, -22.5, -67.5, -112.5, -157.5}) {
        const double a = border * M_PI / 180.0;
        for (double nudge : {-1e-12, 0.0, 1e-12}) {
            pairs.emplace_back(static_cast<float>(100 * std::sin(a + nudge)), static_cast<float>(100 * std::cos(a + nudge)));
            pairs.emplace_back(std::sin(a + nudge), std::cos(a + nudge));
        }
    }
    for (const auto& [u, v] : pairs)
        ASSERT_EQ(CIMTEngine::DirectionCodeOf(u, v), byAngle(u, v)) << u << " " << v;
}

TEST(IMTEngineTest, SuppressionSaturatesStrongMagnitudes)
{
    IMTEngineTestEngine engine(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            engine.m(x, y) = y == 4 ? 300.0f : 10.0f; // a horizontal ridge: code 0 everywhere it counts
    engine.NonMaximumSuppresion();
    EXPECT_EQ(engine.r(4, 4), 255);
    EXPECT_EQ(engine.r(4, 3), 0);
}

TEST(IMTEngineTest, HysteresisSeedsOnlyAboveTheHighThreshold)
{
    for (const auto& [peak, edges] : {std::pair{50, 0}, std::pair{51, 3}}) {
        IMTEngineTestEngine engine(10, 10);
        engine.SetNewThreshold(50, 5);
        engine.r(3, 5) = 6;
        engine.r(4, 5) = static_cast<unsigned char>(peak);
        engine.r(5, 5) = 5; // not above the low threshold
        engine.r(6, 5) = 6; // reached only through the 5 x 5 seed window
        engine.HysteresisThresholding();
        int marked = 0;
        for (int x = 0; x < 10; ++x)
            marked += engine.e(x, 5) == 255;
        EXPECT_EQ(marked, edges) << peak;
    }
}

TEST(IMTEngineTest, ShortGapTakesTheLeftMagnitude)
{
    IMTEngineTestEngine engine(10, 5);
    for (int x = 1; x < 9; ++x) {
        engine.e(x, 2) = x == 4 ? 0 : 255;
        engine.r(x, 2) = static_cast<unsigned char>(10 * x);
    }
    engine.ShortLineConnection();
    EXPECT_EQ(engine.e(4, 2), 255);
    EXPECT_EQ(engine.r(4, 2), 30);
}

TEST(IMTEngineTest, IsolatedPointJoinsALeftEndUnderTwelvePointThreePixels)
{
    for (const auto& [gap, joined] : {std::pair{12, true}, std::pair{13, false}}) {
        IMTEngineTestEngine engine(40, 7);
        engine.e(2, 3) = 255;
        engine.r(2, 3) = 77;
        for (int x = 2 + gap; x < 38; ++x)
            engine.e(x, 3) = 255;
        engine.SearchEndPoints();
        ASSERT_EQ(engine.m_isolatedPoints.size(), 1u);
        ASSERT_EQ(engine.m_leftEnds.size(), 1u);
        engine.LongLineConnection();
        EXPECT_EQ(engine.e(8, 3) == 255, joined) << gap;
        EXPECT_EQ(engine.r(8, 3), joined ? 77 : 0) << gap;
        EXPECT_EQ(engine.m_leftEnds.empty(), joined) << gap;
    }
}

TEST(IMTEngineTest, PairingNeedsAStrongerSecondEdge)
{
    struct Case {
        bool lower;
        int magnitude10, magnitude14, result, points;
    };
    // Lower wall: row 10 first, row 14 stronger pairs to 4. Upper wall: row 14
    // first, row 10 pairs only when stronger.
    for (const Case c : {Case{true, 40, 90, 4, 2}, {true, 90, 40, 0, 1}, {false, 40, 90, 0, 1},
                         {false, 90, 40, 4, 2}}) {
        IMTEngineTestEngine engine(1, 20);
        engine.e(0, 10) = engine.e(0, 14) = 255;
        engine.r(0, 10) = static_cast<unsigned char>(c.magnitude10);
        engine.r(0, 14) = static_cast<unsigned char>(c.magnitude14);
        EXPECT_EQ(engine.IsolateTwoLines(c.lower), c.result);
        EXPECT_EQ(engine.GetIMTPoints().size(), std::size_t(c.points));
    }
}

TEST(IMTEngineTest, LayeredWallMeasuresThirteenPixelsOnBothWalls)
{
    for (const int noise : {0, 5})
        for (const bool lower : {true, false}) {
            CIMTEngine engine;
            const auto image = layeredWall(300, 100, noise, !lower);
            EXPECT_NEAR(runChain(engine, image, 300, 100, lower), 13, 1) << noise << lower;
            const std::size_t points = engine.GetIMTPoints().size();
            EXPECT_GT(points, 300u);
            // A second run reports its own wall points only.
            runChain(engine, image, 300, 100, lower);
            EXPECT_EQ(engine.GetIMTPoints().size(), points);
        }
}

TEST(IMTEngineTest, FlatThinOrMissingRegionsGiveNothing)
{
    const std::vector<unsigned char> flat(300 * 100, 90);
    CIMTEngine engine;
    EXPECT_EQ(runChain(engine, flat, 300, 100, true), 0);
    EXPECT_TRUE(engine.GetIMTPoints().empty());

    const auto wall = layeredWall(300, 100, 0, false);
    engine.SetDimension(300, 100);
    engine.SetBoundary(302, 99, 0);
    for (const auto& [top, bottom] : {std::pair{27, 30}, std::pair{60, 20}}) {
        engine.ResizeInput(wall.data(), UPoint(10, top), UPoint(200, bottom));
        EXPECT_EQ(engine.ProcessingChain(true), 0) << top;
        EXPECT_TRUE(engine.GetIMTPoints().empty());
    }
    EXPECT_FALSE(engine.ResizeInput(nullptr, UPoint(0, 0), UPoint(299, 99)));
    EXPECT_EQ(engine.ProcessingChain(true), 0);
}

TEST(IMTEngineTest, LimitsBeyondTheImageAreClampedToIt)
{
    // Limits that reach past the stored image must not read outside it: the
    // sanitizer catches any such read.
    const auto wall = layeredWall(300, 100, 0, false);
    CIMTEngine engine;
    engine.SetDimension(300, 100);
    engine.SetBoundary(900, 700, 0);
    EXPECT_TRUE(engine.ResizeInput(wall.data(), UPoint(0, 0), UPoint(800, 600)));
    EXPECT_NEAR(engine.ProcessingChain(true), 13, 1);
}

} // namespace
