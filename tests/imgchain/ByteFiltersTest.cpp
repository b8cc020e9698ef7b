#include "imgchain/DopplerProcessor.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using Bytes = std::vector<unsigned char>;

TEST(ByteMedian, OneDimensionalReadsTheOriginalsAndKeepsTheEnds)
{
    struct Case
    {
        int window;
        Bytes in, out;
    };
    const Case cases[] = {
        // Odd window: the middle value; ends: first h, last h + 1.
        {3, {10, 50, 20, 90, 30, 70, 40, 60}, {10, 20, 50, 30, 70, 40, 40, 60}},
        // Even window: the mean of the two middle values, rounded down.
        {4, {10, 50, 21, 90, 30, 70, 40, 60}, {10, 50, 35, 40, 50, 70, 40, 60}},
        {1, {10, 50, 21, 90}, {10, 50, 21, 90}},
        {8, {10, 50, 21, 90}, {10, 50, 21, 90}}, // wider than the data
    };
    for (const Case& c : cases) {
        Bytes data = c.in;
        DopplerProcessor::MedianFilter1D(data.data(), static_cast<int>(data.size()), c.window);
        EXPECT_EQ(data, c.out) << "window " << c.window;
    }
}

TEST(ByteMedian, TwoDimensionalZeroesTheBorder)
{
    Bytes image = {9, 1, 8, 2, 7, 3, 6, 4, 5};
    DopplerProcessor::MedianFilter2D(image.data(), 3, 3, 3);
    EXPECT_EQ(image, (Bytes{0, 0, 0, 0, 5, 0, 0, 0, 0}));

    // 4 x 5, window 3: the two inner pixels each take the median of their own
    // neighbourhood of the original.
    Bytes wide = {1, 2, 3, 4, 5,     //
                  60, 70, 80, 90, 100, //
                  11, 12, 13, 14, 15,  //
                  200, 201, 202, 203, 204};
    DopplerProcessor::MedianFilter2D(wide.data(), 4, 5, 3);
    EXPECT_EQ(wide, (Bytes{0, 0, 0, 0, 0, 0, 12, 13, 14, 0, 0, 70, 80, 90, 0, 0, 0, 0, 0, 0}));

    Bytes same = {9, 1, 8, 2};
    DopplerProcessor::MedianFilter2D(same.data(), 2, 2, 1);
    DopplerProcessor::MedianFilter2D(same.data(), 0, 2, 3);
    EXPECT_EQ(same, (Bytes{9, 1, 8, 2}));
}

TEST(ByteSmoothing, GaussianKeepsTwoLeadingAndThreeTrailingValues)
{
    struct Case
    {
        double sigma;
        Bytes out;
    };
    const Bytes in = {200, 200, 0, 100, 0, 0, 0, 200};
    const Case cases[] = {
        {1.0, {200, 200, 84, 51, 24, 0, 0, 200}},
        {0.5, {200, 200, 31, 78, 10, 0, 0, 200}},
        {0.0, in},
        {-1.0, in},
    };
    for (const Case& c : cases) {
        Bytes data = in;
        DopplerProcessor::GaussianFilter1D(data.data(), static_cast<int>(data.size()), c.sigma);
        EXPECT_EQ(data, c.out) << "sigma " << c.sigma;
    }
}

TEST(SmallArithmetic, SignsPowersAndSorting)
{
    struct Sign
    {
        int a, b;
        bool equal;
    };
    for (const Sign& s : {Sign{0, 0, false}, Sign{0, -3, true}, Sign{4, 0, true}, Sign{2, -1, false},
                          Sign{-2, 1, false}, Sign{-2, -7, true}, Sign{3, 9, true}})
        EXPECT_EQ(DopplerProcessor::MATH_IsSignEqual(s.a, s.b), s.equal) << s.a << " " << s.b;

    const std::pair<int, int> powers[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {1024, 10}, {1025, 11}, {INT_MAX, 31}};
    for (const auto& [n, k] : powers)
        EXPECT_EQ(DopplerProcessor::MATH_GetPower2(n), k) << n;

    EXPECT_TRUE(DopplerProcessor::MATH_odd(-3));
    EXPECT_FALSE(DopplerProcessor::MATH_odd(-4));

    double d[] = {3.5, -1, 2, -7.25, 2};
    DopplerProcessor::sortDouble(d, 5);
    EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{-7.25, -1, 2, 2, 3.5}));
}

TEST(SmallArithmetic, IntegerMatrixProductTruncatesEachTermThenShifts)
{
    const double A[6] = {1.5, 2, -1, 0.5, 3, 2};     // 2 x 3
    const double B[6] = {2, 1, 1.25, -3, 4, 0.5};    // 3 x 2
    double C[4];
    // Row 0: trunc(3) + trunc(2.5) + trunc(-4) = 1 and trunc(1.5) + trunc(-6) + trunc(-0.5) = -5.
    // Row 1: trunc(1) + trunc(3.75) + trunc(8) = 12 and trunc(0.5) + trunc(-9) + trunc(1) = -8.
    DopplerProcessor::MATH_matrix_mult(A, 2, 3, B, 2, C, 0);
    EXPECT_EQ(std::vector<double>(C, C + 4), (std::vector<double>{1, -5, 12, -8}));
    DopplerProcessor::MATH_matrix_mult(A, 2, 3, B, 2, C, 2);
    EXPECT_EQ(std::vector<double>(C, C + 4), (std::vector<double>{0, -2, 3, -2})); // arithmetic shift
}
