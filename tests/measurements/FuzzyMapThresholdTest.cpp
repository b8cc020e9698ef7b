/*
 * Checks how a fuzzy map, a column-major vector of pixel values, is turned into a list of
 * thresholds and then into an image from 0 to 255. The engine normalises the map, derives
 * thresholds from histograms with several bin counts, and cuts, resizes, smooths and rescales the
 * map at one of them. Expected results come from a synthetic disc of known radius and from plain
 * versions of the same steps written out in the tests. A parameter file in the scratch folder sets
 * the bin number, search step and digits; it takes effect when an engine is given a map, so it
 * must be written before that.
 */
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"

#include "MeasurementScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

namespace {

// Adds no behaviour: the using declarations make the inherited constructors and the named steps
// callable from the tests, so single stages can be checked apart from findThresh.
class Engine : public CThreshFuzzyConnectedMapEngine {
public:
    using CThreshFuzzyConnectedMapEngine::CThreshFuzzyConnectedMapEngine;
    using CThreshFuzzyConnectedMapEngine::RosinThresholding;
    using CThreshFuzzyConnectedMapEngine::calcThresh;
    using CThreshFuzzyConnectedMapEngine::conv2d;
};

// The follicle shape: 1 inside radius 20, falling linearly to 0 over 10 px.
Eigen::VectorXd discMap(int rows, int cols, double cy, double cx)
{
    Eigen::VectorXd map(rows * cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const double d = std::hypot(r - cy, c - cx);
            // Pixels are stored column by column, row r of column c at r + c * rows. At distance
            // 25 the value is 1 - 5/10 = 0.5, and from 30 outwards it is clamped to 0.
            map[r + c * rows] = std::clamp(1.0 - (d - 20.0) / 10.0, 0.0, 1.0);
        }
    return map;
}

class FuzzyMapThresholdTest : public ::testing::Test {
protected:
    // Overwrites the same file on each call and points the engine's folder at it. An engine picks
    // the text up at its next map, so call this before constructing one or passing it a map.
    void params(const std::string& text)
    {
        const auto folder = scratch.folder.path() / "lut";
        std::filesystem::create_directories(folder);
        kvzPath::setPath(kvzPath::AutoFollicleLUT, folder.wstring());
        scratch.folder.write("lut/AFAlgoThreshParam.txt", text);
    }
    MeasurementScratch scratch;
};

TEST_F(FuzzyMapThresholdTest, RootsOfQuadratics)
{
    double chosen = 0;
    // x² - 3x + 2 has the roots 1 and 2. The fourth argument selects which one goes into chosen: 1
    // the larger, 0 the smaller. The list is sorted because the test does not depend on its order.
    auto found = CThreshFuzzyConnectedMapEngine::roots(1, -3, 2, 1, chosen);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0], 1, 1e-12);
    EXPECT_NEAR(found[1], 2, 1e-12);
    EXPECT_NEAR(chosen, 2, 1e-12);
    CThreshFuzzyConnectedMapEngine::roots(1, -3, 2, 0, chosen);
    EXPECT_NEAR(chosen, 1, 1e-12);
    // x² + 1 has no real root: the list is empty and chosen is set to -1, so the 1 from the call
    // before does not linger.
    EXPECT_TRUE(CThreshFuzzyConnectedMapEngine::roots(1, 0, 1, 1, chosen).empty());
    EXPECT_EQ(chosen, -1);
}

// Recomputes the threshold for random histograms from the geometry: draw a line from the peak to
// the last bin, and take the bin that lies farthest from it.
TEST_F(FuzzyMapThresholdTest, RosinMatchesTheProjectionOntoTheIntegerSlopeLine)
{
    std::mt19937 random(11);
    for (int trial = 0; trial < 50; ++trial) {
        // Between 16 and 255 bins. The factor below is 0 for the last bin alone, so the line
        // always ends on an empty bin.
        const int n = 16 + int(random() % 240);
        Eigen::VectorXi h(n);
        for (int i = 0; i < n; ++i)
            h[i] = int(random() % 1000) * (i < n - 1);
        int a = 0;
        for (int i = 1; i < n; ++i)
            if (h[i] > h[a])
                a = i;
        const int e = n - 1;
        // Integer division cuts the slope towards zero, and the threshold depends on it. A peak of
        // 990 at bin 10 with the end at bin 110 gives 990 / -100 = -9, not -9.9.
        const int s = a == e ? 1 : (h[a] - h[e]) / (a - e);
        std::vector<double> d(n, 0.0);
        for (int c = a; c < n - 1; ++c) {
            if (h[c] <= 0)
                continue;
            // The foot of the perpendicular from the histogram point (c, h[c]) onto the line
            // through the peak with slope s. The next line takes the distance between the two
            // points. Empty bins are skipped and keep distance 0.
            const double x = a + ((c - a) + double(s) * (h[c] - h[a])) / (1.0 + double(s) * s);
            d[c] = std::hypot(x - c, (x - a) * s + h[a] - h[c]);
        }
        const int k = int(std::max_element(d.begin(), d.end()) - d.begin());
        // max_element returns the first of equal distances. The bin is scaled to 0..1, so bin 25
        // of 100 gives 0.25, and a result at bin 0 is raised to one bin width.
        const double expected = std::max(double(k) / n, 1.0 / n);
        EXPECT_DOUBLE_EQ(Engine::RosinThresholding(a, h[a], e, a, n - 1, h, 1), expected) << trial;
    }
}

TEST_F(FuzzyMapThresholdTest, DiscMapThresholdsToTheEnlargedDisc)
{
    const int rows = 120, cols = 160;
    const double cy = 60, cx = 80;
    Engine engine;
    engine.setFc(discMap(rows, cols, cy, cx), rows, cols);
    EXPECT_EQ(engine.binNumber(), 512);
    Eigen::MatrixXd out;
    std::vector<double> thresholds;
    // Index -1 uses the first entry of the list, which is the mean of the accepted thresholds. The
    // factor 2 doubles both sides of the image.
    ASSERT_TRUE(engine.findThresh(out, thresholds, -1, 2.0));
    ASSERT_GE(thresholds.size(), 2u);
    const double t = thresholds.front();
    EXPECT_LT(t, 0.02);
    // The first listed threshold comes from 256 bins.
    EXPECT_NEAR(thresholds[1] * 256, std::round(thresholds[1] * 256), 1e-9);
    // Starts at 1 because the mean at the front may well coincide with one of the thresholds it
    // was made from.
    for (std::size_t i = 1; i < thresholds.size(); ++i)
        for (std::size_t j = i + 1; j < thresholds.size(); ++j)
            EXPECT_GE(std::fabs(thresholds[i] - thresholds[j]), 0.001);

    ASSERT_EQ(out.rows(), 2 * rows);
    ASSERT_EQ(out.cols(), 2 * cols);
    double area = 0, sy = 0, sx = 0;
    for (int c = 0; c < out.cols(); ++c)
        for (int r = 0; r < out.rows(); ++r)
            if (out(r, c) >= 128) {
                ++area;
                sy += r;
                sx += c;
            }
    // A pixel is in while 1 - (d - 20) / 10 >= t, that is up to d = 20 + 10 (1 - t), and the
    // factor 2 doubles it. With t = 0.01 this is 59.8 pixels. The measured radius is that of a
    // circle with the counted area.
    const double radius = 2 * (20 + 10 * (1 - t));
    EXPECT_NEAR(std::sqrt(area / M_PI), radius, 1.5);
    // Pixel (r, c) of the map covers 2r..2r+1; the corner-anchored kernel
    // moves the result up and left by up to one pixel.
    const double centreY = 2 * cy + 0.5, centreX = 2 * cx + 0.5;
    EXPECT_LE(sy / area, centreY + 0.01);
    EXPECT_GE(sy / area, centreY - 1.01);
    EXPECT_LE(sx / area, centreX + 0.01);
    EXPECT_GE(sx / area, centreX - 1.01);
}

TEST_F(FuzzyMapThresholdTest, IndexPicksFromTheLastListTheLastEntryIncluded)
{
    const int rows = 120, cols = 160;
    Engine engine(discMap(rows, cols, 60, 80), rows, cols);
    Eigen::MatrixXd first, picked, expected;
    std::vector<double> thresholds, again;
    engine.findThresh(first, thresholds, -1, 1.0);
    // Copied from the engine after normalising, so the reference engines below start from the same
    // map that findThresh worked on.
    const Eigen::VectorXd map = engine.fc();
    for (int index = 0; index < int(thresholds.size()); ++index) {
        // Asking for an index builds the list again, and it must come out unchanged, or the index
        // would mean another threshold than the one the caller saw.
        engine.findThresh(picked, again, index, 1.0);
        EXPECT_EQ(again, thresholds);
        Engine reference;
        reference.thresh(expected, map, rows, cols, thresholds[std::size_t(index)], 1.0);
        EXPECT_TRUE(picked == expected) << index;
    }
    // Outside the list: threshold 0, every pixel in.
    Engine reference;
    reference.thresh(expected, map, rows, cols, 0.0, 1.0);
    // One past the end and a negative index other than -1. Neither may read outside the list.
    for (const int index : {int(thresholds.size()), -2}) {
        engine.findThresh(picked, again, index, 1.0);
        EXPECT_TRUE(picked == expected) << index;
    }
}

TEST_F(FuzzyMapThresholdTest, ThresholdingSizesAndBorders)
{
    // 0.5 everywhere in a block, one 1.0 and the rest 0: normalising keeps them.
    Eigen::VectorXd map = Eigen::VectorXd::Zero(20 * 20);
    for (int c = 6; c < 14; ++c)
        for (int r = 6; r < 14; ++r)
            map[r + c * 20] = 0.5;
    map[10 + 10 * 20] = 1.0;
    Engine engine;
    Eigen::MatrixXd out;
    engine.thresh(out, map, 20, 20, 0.5, 1.0);
    ASSERT_EQ(out.rows(), 20);
    // The kernel reads rows and columns 8 to 10 here, all inside the block, so the smoothed value
    // is the full maximum and scales to exactly 255.
    EXPECT_EQ(out(8, 8), 255.0) << "elements equal to the threshold are in";
    // The smoothing leaves three rows and columns at each edge at 0, whatever the map holds there.
    EXPECT_EQ(out.block(0, 0, 3, 20).maxCoeff(), 0.0);
    EXPECT_EQ(out.block(17, 0, 3, 20).maxCoeff(), 0.0);
    EXPECT_EQ(out.block(0, 0, 20, 3).maxCoeff(), 0.0);
    EXPECT_EQ(out.block(0, 17, 20, 3).maxCoeff(), 0.0);

    engine.thresh(out, map, 20, 20, 0.5, 2.0);
    EXPECT_EQ(out.rows(), 40);
    EXPECT_EQ(out.cols(), 40);
    const Eigen::VectorXd small = (Eigen::VectorXd(4) << 0, 1, 0.5, 0.2).finished();
    // 2 × 0.3 rounds down to 0, but each side is kept at 1 or more so that an image always
    // results.
    engine.thresh(out, small, 2, 2, 0.5, 0.3);
    EXPECT_EQ(out.rows(), 1);
    EXPECT_EQ(out.cols(), 1);
    engine.thresh(out, small, 2, 2, 0.5, 3.0); // 6 x 6: all border
    EXPECT_EQ(out.maxCoeff(), 0.0);
}

TEST_F(FuzzyMapThresholdTest, FlatAndEmptyMapsGiveZeros)
{
    // A constant map has no range to divide by. Normalising must give zeros rather than NaN, and
    // the later steps must stay finite as well.
    Engine engine(Eigen::VectorXd::Constant(100, 0.7), 10, 10);
    EXPECT_EQ(engine.fc().maxCoeff(), 0.0);
    Eigen::MatrixXd out;
    std::vector<double> thresholds{9.0};
    engine.findThresh(out, thresholds, -1, 1.0);
    EXPECT_TRUE(out.allFinite());
    EXPECT_EQ(out.maxCoeff(), 0.0);
    for (const double t : thresholds)
        EXPECT_TRUE(std::isfinite(t));

    Engine empty;
    // The vector is reused from the flat map, so anything left in it by that call must be cleared
    // when there is no map at all.
    empty.findThresh(out, thresholds, -1, 1.0);
    EXPECT_TRUE(thresholds.empty());
}

TEST_F(FuzzyMapThresholdTest, ParameterFile)
{
    struct Case {
        const char* text;
        int bins;
        double step;
        int digits;
    };
    // The second text has a wrong name on its second line: the bin number before it counts, but
    // the digits after it fall back to 3. In the third, each value is out of range and replaced by
    // its default. The fourth fails at the first name, so all defaults apply.
    for (const Case& c : {Case{"bin 128\nsearchStep 0.002\nnumOfDigi 4\n", 128, 0.002, 4},
                          Case{"bin 64\nstep 0.5\nnumOfDigi 4\n", 64, 0.0001, 3},
                          Case{"bin 1\nsearchStep 0\nnumOfDigi 12\n", 512, 0.0001, 3},
                          Case{"bins 64\n", 512, 0.0001, 3}}) {
        params(c.text);
        Engine engine(discMap(60, 60, 30, 30), 60, 60);
        EXPECT_EQ(engine.binNumber(), c.bins) << c.text;
        EXPECT_EQ(engine.searchStep(), c.step) << c.text;
        EXPECT_EQ(engine.numOfDigi(), c.digits) << c.text;
    }
    // With 64 bins only the 64-bin threshold is tried: itself and its mean.
    params("bin 64\n");
    Engine engine(discMap(120, 160, 60, 80), 120, 160);
    Eigen::MatrixXd out;
    std::vector<double> thresholds;
    engine.findThresh(out, thresholds, -1, 1.0);
    // One accepted threshold gives two entries, the mean at the front and the threshold itself.
    ASSERT_EQ(thresholds.size(), 2u);
    EXPECT_EQ(thresholds[0], thresholds[1]);
    EXPECT_NEAR(thresholds[1] * 64, std::round(thresholds[1] * 64), 1e-9);

    // The same engine sees every change of the file at its next map, also a
    // rewrite of the same size whose time stamp is put back, and a file that
    // has stood still for long.
    const auto file = scratch.folder.path() / "lut/AFAlgoThreshParam.txt";
    // Both texts written next are 8 bytes long and get this same time stamp, so neither size nor
    // time tells them apart. The stamp has to be set after each write, since writing renews it.
    const auto longAgo = std::filesystem::last_write_time(file) - std::chrono::hours(1);
    params("bin 128\n");
    std::filesystem::last_write_time(file, longAgo);
    const Eigen::VectorXd small = discMap(20, 20, 10, 10);
    engine.setFc(small, 20, 20);
    EXPECT_EQ(engine.binNumber(), 128);
    // With the file untouched, a further map must keep the values read before.
    engine.setFc(small, 20, 20);
    EXPECT_EQ(engine.binNumber(), 128);
    params("bin 256\n");
    std::filesystem::last_write_time(file, longAgo);
    engine.setFc(small, 20, 20);
    EXPECT_EQ(engine.binNumber(), 256);
    params("bin 100\nsearchStep 0.5\n");
    // thresh is given a map directly and must pick up the changed file just as setFc does.
    engine.thresh(out, small, 20, 20, 0.5, 1.0);
    EXPECT_EQ(engine.binNumber(), 100);
    EXPECT_EQ(engine.searchStep(), 0.5);

    std::filesystem::remove(file);
    // With the file gone the engine returns to the defaults instead of keeping the 100 bins it
    // read last.
    engine.setFc(small, 20, 20);
    EXPECT_EQ(engine.binNumber(), 512);
    EXPECT_EQ(engine.searchStep(), 0.0001);
    EXPECT_EQ(Engine(discMap(60, 60, 30, 30), 60, 60).binNumber(), 512);
}

TEST_F(FuzzyMapThresholdTest, BinningAndSmoothingEqualTheirPlainForms)
{
    // The threshold list against one whose histograms take the first mark
    // above each value by a linear search; values on a 1/1024 grid land on
    // and between the marks.
    std::mt19937 random(17);
    for (int trial = 0; trial < 6; ++trial) {
        Eigen::VectorXd map(40 * 30);
        // Two out of three values fall below 200/1024, which gives the histogram a peak at the
        // dark end and a thin tail, as in a real map with a large background.
        for (auto& v : map)
            v = random() % 3 ? double(random() % 200) / 1024.0 : double(random() % 1025) / 1024.0;
        Engine engine(map, 40, 30);
        std::vector<double> thresholds;
        engine.calcThresh(thresholds);
        std::vector<double> expected;
        double sum = 0.0;
        int counted = 0;
        for (const int n : {256, 192, 128, 64, 512}) {
            // Mark i lies at lo + (i + 0.5) widths, and a value goes to the first mark above it.
            // With lo = 0 and width 1/64, 0.02 passes the mark at 0.0078 and lands in bin 1, below
            // 0.0234. Values from lo + (n - 1.5) widths upwards meet no mark and are not counted,
            // so the last bin stays empty.
            const double lo = engine.fc().minCoeff(), width = (engine.fc().maxCoeff() - lo) / n;
            Eigen::VectorXi histogram = Eigen::VectorXi::Zero(n);
            for (const double v : engine.fc())
                for (int i = 0; i < n - 1; ++i)
                    if (lo + (i + 1) * width - width / 2 > v) {
                        ++histogram[i];
                        break;
                    }
            Eigen::Index peak = 0;
            histogram.maxCoeff(&peak);
            int end = n - 1;
            while (end > 1 && histogram[end] != 0)
                --end;
            const double r = Engine::RosinThresholding(int(peak), histogram[peak], end, int(peak), n - 1, histogram, 1);
            if (r < 1.0 - 1.0 / n) {
                // A threshold within 0.001 of a listed one is not listed again but still counts in
                // the mean. From 0.010, 0.0105 and 0.020 the list keeps 0.010 and 0.020, while the
                // mean is 0.0405 / 3 = 0.0135. The bin counts must therefore be tried in this
                // order, which decides which of two close values stays.
                if (std::none_of(expected.begin(), expected.end(), [&](double t) { return std::fabs(t - r) < 0.001; }))
                    expected.push_back(r);
                sum += r;
                ++counted;
            }
        }
        // If no threshold was accepted there is no mean either, and the list stays empty.
        if (counted)
            expected.insert(expected.begin(), sum / counted);
        EXPECT_EQ(thresholds, expected) << trial;
    }

    // The 3 x 3 smoothing against the per-pixel block sum, bit for bit;
    // borders stay 0.
    Eigen::MatrixXd image(23, 17);
    for (auto& v : image.reshaped())
        v = double(random() % 2);
    Eigen::Matrix3d kernel;
    kernel << 0.107, 0.1131, 0.107, 0.1131, 0.1196, 0.1131, 0.107, 0.1131, 0.107;
    const Eigen::MatrixXd smoothed = Engine::conv2d(image, kernel);
    for (int j = 0; j < 17; ++j)
        for (int i = 0; i < 23; ++i) {
            // The block starts at (i, j) instead of being centred on it. That is what shifts
            // results up and left, and with the border of 3 it never reaches past the image.
            const bool inside = i >= 3 && i < 20 && j >= 3 && j < 14;
            const double expected =
                inside ? (image.block(i, j, 3, 3).array() * kernel.array()).sum() / kernel.sum() : 0.0;
            EXPECT_EQ(smoothed(i, j), expected) << i << "," << j;
        }
}

// The steps of thresh written out plainly: the nearest-neighbour enlargement
// visits position after position, the smoothing sums each block.
Eigen::MatrixXd plainThresh(const Eigen::VectorXd& map, int rows, int cols, double t, double x)
{
    const double lo = map.minCoeff(), range = map.maxCoeff() - lo;
    Eigen::MatrixXd binary(rows, cols);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            binary(r, c) = (map[r + c * rows] - lo) / range >= t ? 1.0 : 0.0;
    const long outRows = std::max(1L, long(std::floor(rows * x))), outCols = std::max(1L, long(std::floor(cols * x)));
    Eigen::MatrixXd large = Eigen::MatrixXd::Zero(outRows, outCols);
    // The whole part of the factor is the number of target rows and columns each source pixel can
    // spread over. Below 1 it is 0, and the test on k further down then avoids a division by zero.
    const long k = long(std::floor(x));
    // This counter runs on across rows and is not reset. At 30 columns and factor 2.5 a row has 75
    // positions, so the next row starts with offset 75 % 2 = 1 and its pattern is shifted by one.
    // Resetting it would change the expected image.
    long j = 0;
    for (long i = 0; 0.5 / x + double(i) * (1.0 / x) < rows; ++i) {
        const long su = long(0.5 / x + double(i) * (1.0 / x));
        for (long column = 0; 0.5 / x + double(column) * (1.0 / x) < cols; ++column, ++j) {
            const long sv = long(0.5 / x + double(column) * (1.0 / x));
            const long r = long(std::floor(double(su) * x)) + (k ? i % k : 0);
            const long c = long(std::floor(double(sv) * x)) + (k ? j % k : 0);
            // Targets past the edge are dropped, and those never visited stay 0. At factor 2.5
            // source row 1 reaches rows 2 and 3 and source row 2 reaches rows 5 and 6, so row 4
            // remains a gap.
            if (r < outRows && c < outCols)
                large(r, c) = binary(su, sv);
        }
    }
    Eigen::Matrix3d kernel;
    kernel << 0.107, 0.1131, 0.107, 0.1131, 0.1196, 0.1131, 0.107, 0.1131, 0.107;
    Eigen::MatrixXd out = Eigen::MatrixXd::Zero(outRows, outCols);
    for (long c = 3; c < outCols - 3; ++c)
        for (long r = 3; r < outRows - 3; ++r)
            out(r, c) = (large.block(r, c, 3, 3).array() * kernel.array()).sum() / kernel.sum();
    const double low = out.minCoeff(), span = out.maxCoeff() - low;
    // Without any span, as when the border covers the whole image, the result is zeros instead of
    // a division by zero.
    return span > 0 ? Eigen::MatrixXd((out.array() - low) / span * 255.0) : Eigen::MatrixXd::Zero(outRows, outCols);
}

TEST_F(FuzzyMapThresholdTest, ThresholdingEqualsItsPlainSteps)
{
    // One engine over maps of changing sizes and factors, whole and
    // fractional, so that working images kept from a run must not leak into
    // the next.
    struct Case {
        int rows, cols;
        double t, factor;
    };
    std::mt19937 random(23);
    Engine engine;
    Eigen::MatrixXd out;
    // The first case comes back at the end, after smaller and larger factors and other sizes, so
    // leftovers in reused buffers would show as a difference.
    for (const Case& c : {Case{120, 160, 0.01, 2.0}, Case{37, 30, 0.4, 2.5}, Case{120, 160, 0.3, 1.7},
                          Case{50, 64, 0.5, 3.0}, Case{31, 47, 0.2, 0.6}, Case{31, 45, 0.2, 2.3},
                          Case{120, 160, 0.01, 2.0}}) {
        Eigen::VectorXd map = discMap(c.rows, c.cols, c.rows / 2.0, c.cols / 2.0);
        // Moves the values to between 3 and 4 and adds noise, so the result is only right if the
        // map is normalised before it meets the threshold.
        for (auto& v : map)
            v = v * 0.8 + double(random() % 100) / 500.0 + 3.0;
        engine.thresh(out, map, c.rows, c.cols, c.t, c.factor);
        const Eigen::MatrixXd expected = plainThresh(map, c.rows, c.cols, c.t, c.factor);
        // The sizes are asserted first because the matrix comparison below requires equal
        // dimensions. It is exact, so the order of the floating-point operations in plainThresh
        // matters too.
        ASSERT_EQ(out.rows(), expected.rows()) << c.rows << "x" << c.cols << " at " << c.factor;
        ASSERT_EQ(out.cols(), expected.cols());
        EXPECT_TRUE(out == expected) << c.rows << "x" << c.cols << " at " << c.factor;
    }
}

} // namespace
