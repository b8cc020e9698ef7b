/*
 * Checks an image filter that looks along short sticks through each pixel and builds the output
 * from the values on one of them. Initialize brings the settings into range and lays out the
 * sticks; Apply then maps a byte image, stored row by row, to an output of the same size. Pixels
 * whose surroundings lie close to the fill value become that value, and the others combine a
 * level, a median and the centre pixel according to the method. The tests go from stick geometry
 * through a single pixel worked by hand to whole images compared between methods.
 */
#include "imgchain/SPStickFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{
using Image = std::vector<std::uint8_t>;
using Points = std::vector<std::pair<int, int>>; // (column, row) offsets

// Joins the two parallel offset arrays in stored order, so a test can address a stick's ends and
// middle by position.
Points pointsOf(const spStickInfo& stick)
{
    Points points;
    for (int i = 0; i < stick.m_numPoints; ++i)
        points.emplace_back(stick.m_columnOffsets[std::size_t(i)], stick.m_rowOffsets[std::size_t(i)]);
    return points;
}

Image filtered(SPStickFilter& filter, const Image& input, int rows, int rowLength, int fill)
{
    // The 0xEE prefill makes a pixel that Apply fails to write stand out in comparisons.
    Image output(input.size(), 0xEE);
    EXPECT_TRUE(filter.Apply(input.data(), output.data(), rows, rowLength, fill));
    return output;
}

// Values 60 .. 250, never within 2 of fill 0, so no pixel counts as background.
Image texture(int rows, int rowLength, unsigned seed)
{
    // The raw generator output is used without a distribution, because the standard fixes it and a
    // seed then gives the same image on every platform.
    std::mt19937 random(seed);
    Image image(std::size_t(rows * rowLength));
    for (std::uint8_t& v : image)
        v = std::uint8_t(60 + random() % 191);
    return image;
}

TEST(StickFilter, FiveByFiveKernelHasEightSticksThroughTheCentre)
{
    SPStickFilter filter;
    filter.Initialize(5, 5, 5, 0, 0);
    ASSERT_TRUE(filter.IsValid());
    const std::vector<spStickInfo>& sticks = filter.Sticks();
    ASSERT_EQ(sticks.size(), 8u);
    // The indices pin the order of the sticks as well: horizontal at 0, vertical at 4, a diagonal
    // at 6.
    EXPECT_EQ(pointsOf(sticks[0]), (Points{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(pointsOf(sticks[4]), (Points{{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(pointsOf(sticks[6]), (Points{{-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}}));
    // The shallow line from (-2, 1) to (2, -1) steps a row after every
    // positive error.
    EXPECT_EQ(pointsOf(sticks[1]), (Points{{-2, 1}, {-1, 1}, {0, 0}, {1, 0}, {2, -1}}));

    for (const auto& [rows, columns] : {std::pair{3, 7}, std::pair{9, 3}, std::pair{7, 7}}) {
        filter.Initialize(rows, columns, 3, 0, 0);
        const int hc = columns / 2, hr = rows / 2;
        // Each stick joins a border cell to the opposite one, so there are half as many sticks as
        // border cells. A 3 x 7 kernel has 20 - 4 + 0 = 16 of them and 2 * (3 + 1) = 8 sticks.
        ASSERT_EQ(filter.Sticks().size(), std::size_t(2 * (hc + hr))) << rows << "x" << columns;
        for (const spStickInfo& stick : filter.Sticks()) {
            const Points p = pointsOf(stick);
            // Only the middle and the ends are checked for symmetry, since the points between are
            // rounded one way: stick 1 above has (-1, 1) but (1, 0).
            EXPECT_EQ(p[p.size() / 2], std::make_pair(0, 0));
            EXPECT_EQ(p.front().first, -p.back().first);
            EXPECT_EQ(p.front().second, -p.back().second);
        }
    }
}

TEST(StickFilter, InitializeBringsTheSettingsIntoRange)
{
    struct Case {
        int rows, columns, window;
        int wantRows, wantColumns, wantWindow;
    };
    // Rows rise to at least 3 and columns to at least 1. A window of 9 is cut to the 5 columns in
    // the second case, but never below 3, as the one-column case shows. Method and scale pass
    // through unchanged.
    for (const Case c : {Case{1, 0, 9, 3, 1, 3}, Case{7, 5, 9, 7, 5, 5}, Case{5, 9, 1, 5, 9, 3}}) {
        SPStickFilter filter;
        filter.Initialize(c.rows, c.columns, c.window, 2, 17);
        EXPECT_EQ(filter.GetFilterRows(), c.wantRows);
        EXPECT_EQ(filter.GetFilterColumns(), c.wantColumns);
        EXPECT_EQ(filter.GetResultWindow(), c.wantWindow);
        EXPECT_EQ(filter.GetMethod(), 2);
        EXPECT_EQ(filter.GetScaleFactor(), 17);
    }
}

TEST(StickFilter, NearFillImageBecomesTheFillValue)
{
    constexpr int rows = 6, rowLength = 8, fill = 40;
    Image input(rows * rowLength);
    // The values cycle through 38..42, the whole band that counts as background for fill 40.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::uint8_t(fill - 2 + int(i % 5));
    SPStickFilter filter;
    // Method 5 returns the centre pixel, so any change in the output comes from the background
    // rule alone.
    filter.Initialize(3, 3, 3, 5, 0);
    EXPECT_EQ(filtered(filter, input, rows, rowLength, fill), Image(input.size(), fill));

    input[20] = fill + 3; // one pixel outside the band spoils the background of its neighbours
    const Image out = filtered(filter, input, rows, rowLength, fill);
    EXPECT_EQ(out[20], fill + 3);
    // Pixel 20 lies in row 2, column 4, out of reach of a 3 x 3 kernel at the first pixel.
    EXPECT_EQ(out[0], fill);
}

// Around the centre of
//    10  50  10
//    90 100  90
//    10  50  10
// the horizontal stick scores highest (mean 93, variance 33); over its three
// points the level is 0 + 93, the median 90 and the weight 1 / 34.
TEST(StickFilter, MethodsCombineLevelMedianAndCentre)
{
    // The variance of 33 divides by n - 1: the squared deviations from 93.3 add up to 66.7, and
    // half of that is 33.3.
    const Image input = {10, 50, 10, 90, 100, 90, 10, 50, 10};
    struct Case {
        int method, scale, expected;
    };
    // The scale is read differently by method. Method 2 takes it as a share of 128 between median
    // and level, while 3 and 4 take it in hundredths, so 3400 stands for 34. With scale 0 the gain
    // g is 1 and method 3 returns the centre, as does method 7.
    const Case cases[] = {
        {0, 0, 93},
        {1, 0, 90},
        {2, 64, 91},  // (90 * 128 + 3 * 64) >> 7
        {3, 3400, 96}, // g = 1 / (1 + 34 / 34): 93 + 7 / 2
        {4, 3400, 95}, // 90 + 10 / 2
        {3, 0, 100},
        {7, 0, 100},
    };
    for (const Case c : cases) {
        SPStickFilter filter;
        filter.Initialize(3, 3, 3, c.method, c.scale);
        EXPECT_EQ(filtered(filter, input, 3, 3, 0)[4], c.expected) << "method " << c.method;
    }
}

TEST(StickFilter, BlendEndsAndNeutralMethodsMatchTheirLimits)
{
    constexpr int rows = 9, rowLength = 11;
    const Image input = texture(rows, rowLength, 5);
    const auto run = [&](int method, int scale) {
        SPStickFilter filter;
        filter.Initialize(5, 5, 5, method, scale);
        return filtered(filter, input, rows, rowLength, 0);
    };
    const Image level = run(0, 0);
    const Image median = run(1, 0);
    // If the two images were equal, the comparisons of the blend's ends below would prove nothing.
    ASSERT_NE(level, median);
    EXPECT_EQ(run(2, 0), median);
    EXPECT_EQ(run(2, 128), level);
    EXPECT_EQ(run(3, 0), input);
    EXPECT_EQ(run(5, 0), input);
    EXPECT_EQ(run(-1, 0), input);

    // Background pixels still become the fill value under a neutral method.
    Image withBackground = input;
    // The value 1 is within 2 of fill 0, so the top three rows are background.
    std::fill(withBackground.begin(), withBackground.begin() + 3 * rowLength, 1);
    SPStickFilter filter;
    filter.Initialize(3, 3, 3, 5, 0);
    const Image out = filtered(filter, withBackground, rows, rowLength, 0);
    EXPECT_EQ(out[0], 0);
    // The comparison starts at row 4 because the 3 x 3 kernel at row 3 still reaches the
    // background in row 2.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 4 * rowLength, out.end()),
              std::vector<std::uint8_t>(input.begin() + 4 * rowLength, input.end()));
}

TEST(StickFilter, CopiesOwnTheirSticksAndFilterAlike)
{
    constexpr int rows = 7, rowLength = 9;
    const Image input = texture(rows, rowLength, 11);
    // Held by pointer so that it can be destroyed before the copies are used.
    auto original = std::make_unique<SPStickFilter>();
    original->Initialize(5, 3, 3, 1, 0);
    const Image expected = filtered(*original, input, rows, rowLength, 0);

    SPStickFilter copy(*original);
    SPStickFilter assigned;
    // Gives the target sticks of another shape, which the assignment has to replace completely.
    assigned.Initialize(9, 9, 9, 0, 0);
    assigned = *original;
    ASSERT_NE(copy.Sticks().data(), original->Sticks().data());
    original.reset(); // the copies must not lean on the original's sticks
    EXPECT_EQ(filtered(copy, input, rows, rowLength, 0), expected);
    EXPECT_EQ(filtered(assigned, input, rows, rowLength, 0), expected);
    EXPECT_EQ(assigned.GetFilterRows(), 5);

    SPStickFilter empty;
    assigned = empty;
    EXPECT_FALSE(assigned.IsValid());
}

// One-column kernels, settings taken unchecked from a never-initialised
// filter and one-row images all stay inside the padded image (the
// sanitizer stops any read past it); pixels beyond a row's ends read as the
// fill value, not as the neighbouring row.
TEST(StickFilter, UnusualKernelsStayInsideTheImage)
{
    SPStickFilter oneColumn;
    oneColumn.Initialize(5, 1, 3, 0, 0);
    const Image row = {200, 90, 90, 90, 90, 60};
    const Image out = filtered(oneColumn, row, 1, 6, 0);
    // The horizontal stick at the first pixel reads fill, 200 and 90.
    EXPECT_EQ(out[0], (200 + 90) / 3);

    SPStickFilter unchecked;
    const SPStickFilter never;
    // This form takes the other filter's settings as they are: the row count stays 0, where the
    // numeric form would raise it to 3.
    unchecked.Initialize(&never);
    EXPECT_TRUE(unchecked.IsValid());
    EXPECT_EQ(unchecked.GetFilterRows(), 0);
    const Image input = texture(4, 5, 2);
    // The result is not compared; the call itself checks that Apply succeeds and stays within its
    // memory.
    filtered(unchecked, input, 4, 5, 0);
    filtered(unchecked, row, 1, 6, 0);

    SPStickFilter huge;
    // A side above the maximum is not reduced to fit: the filter becomes invalid, and Apply then
    // leaves the output untouched.
    huge.Initialize(SPStickFilter::MaxKernelSide + 2, 3, 3, 0, 0);
    EXPECT_FALSE(huge.IsValid());
    Image untouched(row.size(), 0xEE);
    EXPECT_FALSE(huge.Apply(row.data(), untouched.data(), 1, 6, 0));
    EXPECT_EQ(untouched, Image(row.size(), 0xEE));
}
} // namespace
