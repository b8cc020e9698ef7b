/*
 * Checks the median kernels of CVectormath against medians found by sorting and against small
 * worked cases. The element-wise tests take the median of three or five input rows at each index,
 * while the 2-D tests move a 3x3 or 5x5 window over an image. One function pointer type hides the
 * differences between the 2-D kernels, so the same templates cover bytes, shorts and floats. The
 * random engine is handed on by reference, so the data depends on the order of the calls.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// ---- element-wise ------------------------------------------------------------

template <typename T>
std::vector<std::vector<T>> randomInputs(std::mt19937& rng, int n, std::size_t count)
{
    std::vector<std::vector<T>> in;
    for (int r = 0; r < n; ++r)
        in.push_back(sizeof(T) == 1 ? ref2::randomVector<T>(rng, count, 0, 255)
                                    : ref2::randomVector<T>(rng, count, -300, 300));
    return in;
}

template <typename T>
std::vector<T> elementMedian(const std::vector<std::vector<T>>& in, int count)
{
    // The extra last element holds 99 and must survive the call. Any row count other than three
    // takes the five-input form, so there must then be at least five rows.
    std::vector<T> out(std::size_t(count) + 1, T(99));
    if (in.size() == 3)
        CVectormath::MedianFilter(out.data(), in[0].data(), in[1].data(), in[2].data(), count);
    else
        CVectormath::MedianFilter(out.data(), in[0].data(), in[1].data(), in[2].data(), in[3].data(),
                                  in[4].data(), count);
    return out;
}

template <typename T>
void checkElementWise(int n)
{
    std::mt19937 rng(31 + n);
    for (int count = 0; count <= 70; ++count) {
        const auto in = randomInputs<T>(rng, n, std::size_t(count) + 1);
        const auto out = elementMedian(in, count);
        for (int i = 0; i < count; ++i) {
            std::vector<T> v;
            for (const auto& row : in)
                v.push_back(row[i]);
            ASSERT_EQ(out[i], ref2::sortedMedian(v)) << n << " inputs, count " << count << " at " << i;
        }
        ASSERT_EQ(out[count], T(99)) << "wrote past count";
    }
}

TEST(ElementWiseMedian, ThreeAndFiveInputsOfBytesAndShorts)
{
    checkElementWise<unsigned char>(3);
    checkElementWise<unsigned char>(5);
    checkElementWise<short>(3);
    checkElementWise<short>(5);
}

TEST(ElementWiseMedian, ASingleExtremeInAnyInputNeverReachesTheOutput)
{
    for (int which = 0; which < 5; ++which) {
        // The rows end up as 90 to 94 with one replaced by 255. Replacing row 0 leaves 91, 92, 93,
        // 94, 255 with median 93; replacing row 4 gives 92.
        std::vector<std::vector<unsigned char>> in(5, std::vector<unsigned char>(32, 100));
        for (int r = 0; r < 5; ++r)
            for (int i = 0; i < 32; ++i)
                in[r][i] = static_cast<unsigned char>(90 + r);
        for (int i = 0; i < 32; ++i)
            in[which][i] = 255;
        const auto out = elementMedian(in, 32);
        for (int i = 0; i < 32; ++i)
            ASSERT_NE(out[i], 255);
    }
}

TEST(ElementWiseMedian, ShortsOrderNegativesBelowPositives)
{
    // The median of -5, 3 and -1 is -1. Compared as unsigned 16-bit numbers, -5 is 65531 and -1 is
    // 65535, and the answer would be -5.
    const std::vector<std::vector<short>> in{{-5, -5, -5, -5, -5, -5, -5, -5, -5},
                                             {3, 3, 3, 3, 3, 3, 3, 3, 3},
                                             {-1, -1, -1, -1, -1, -1, -1, -1, -1}};
    const auto out = elementMedian(in, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], -1);
}

// ---- 2-D ----------------------------------------------------------------------------

template <typename T>
using Filter = void (*)(T*, const T*, int, int, int);

// Adapts a kernel with a non-const source parameter to Filter. The cast holds only while the
// kernel just reads its source, since checkAgainstSort passes data of a const vector.
void win3Short(short* d, const short* s, int stride, int cols, int rows)
{
    CVectormath::MedianFilter2DWin3Short(d, const_cast<short*>(s), stride, cols, rows);
}
void win5Short(short* d, const short* s, int stride, int cols, int rows)
{
    CVectormath::MedianFilter2DWin5Short(d, const_cast<short*>(s), stride, cols, rows);
}
// The static_cast selects the overload whose parameters match Filter<T>; shorts have separately
// named kernels and go through the wrappers.
template <typename T>
Filter<T> win3()
{
    if constexpr (std::is_same_v<T, short>)
        return win3Short;
    else
        return static_cast<Filter<T>>(&CVectormath::MedianFilter2DWin3);
}
template <typename T>
Filter<T> win5()
{
    if constexpr (std::is_same_v<T, short>)
        return win5Short;
    else
        return static_cast<Filter<T>>(&CVectormath::MedianFilter2DWin5);
}

template <typename T>
int minColumns()
{
    // Below these widths the integer filters copy the image instead of filtering it, and the
    // reference needs the limit to do the same. Floats have none.
    return sizeof(T) == 1 ? 16 : (std::is_same_v<T, short> ? 8 : 0);
}

template <typename T>
std::vector<T> randomImage(std::mt19937& rng, std::size_t n, int levels)
{
    // Floats ignore levels. For bytes 1000 is capped to 255, while 3 leaves the values 0 to 3 and
    // so fills the windows with ties; shorts run from -levels to levels.
    if constexpr (std::is_same_v<T, float>)
        return ref2::randomFloats(rng, n, -1000, 1000);
    else if constexpr (std::is_same_v<T, short>)
        return ref2::randomVector<short>(rng, n, short(-levels), short(levels));
    else
        return ref2::randomVector<unsigned char>(rng, n, 0, (unsigned char)std::min(levels, 255));
}

// The whole image, including the untouched tail between cols and stride.
template <typename T>
void checkAgainstSort(int radius, int cols, int rows, int stride, std::mt19937& rng, int levels)
{
    const std::size_t size = std::size_t(rows * stride);
    const auto src = randomImage<T>(rng, size, levels);
    std::vector<T> got(size, T(42)), want(size, T(42));
    (radius == 1 ? win3<T>() : win5<T>())(got.data(), src.data(), stride, cols, rows);
    ref2::median2D(want.data(), src.data(), stride, cols, rows, radius, minColumns<T>());
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(got[i], want[i]) << "radius " << radius << " " << cols << "x" << rows << " stride " << stride
                                   << " at row " << i / stride << " col " << i % stride;
}

template <typename T>
void checkManyShapes()
{
    // Widths up to 50 pass the limits of 16 bytes and 8 shorts, and some heights leave no room for
    // a whole window, such as 4 rows with radius 2. A stride of five more than the width shows
    // whether the filter steps by stride or by cols.
    std::mt19937 rng(37);
    for (int radius : {1, 2})
        for (int cols = 1; cols <= 50; ++cols)
            for (int rows : {1, 2, 3, 4, 5, 7}) {
                checkAgainstSort<T>(radius, cols, rows, cols, rng, 1000);
                checkAgainstSort<T>(radius, cols, rows, cols + 5, rng, 3); // many ties
            }
    checkAgainstSort<T>(1, 131, 40, 140, rng, 1000);
    checkAgainstSort<T>(2, 131, 40, 140, rng, 1000);
}

TEST(MedianFilter2D, BytesMatchSortedWindowsForEveryShape)
{
    checkManyShapes<unsigned char>();
}

TEST(MedianFilter2D, ShortsMatchSortedWindowsForEveryShape)
{
    checkManyShapes<short>();
}

TEST(MedianFilter2D, FloatsMatchSortedWindowsForEveryShape)
{
    checkManyShapes<float>();
}

TEST(MedianFilter2D, WidthLimitsOfTheIntegerForms)
{
    std::mt19937 rng(38);
    // 16 columns: the 14 interior bytes of row 1 are filtered; 15: a copy.
    auto src = ref2::randomBytes(rng, 16 * 3);
    std::vector<unsigned char> dst(src.size());
    CVectormath::MedianFilter2DWin3(dst.data(), src.data(), 16, 16, 3);
    int changed = 0;
    // A random pixel can equal its own median, so one change is enough here.
    for (int x = 1; x < 15; ++x)
        changed += dst[16 + x] != src[16 + x];
    EXPECT_GT(changed, 0);
    CVectormath::MedianFilter2DWin3(dst.data(), src.data(), 15, 15, 3);
    EXPECT_TRUE(std::equal(dst.begin(), dst.begin() + 45, src.begin()));

    // Seven columns are one short of the limit for shorts, so even the pixels in the middle row
    // whose 5x5 windows fit stay as they were.
    auto s16 = ref2::randomShorts(rng, 7 * 5);
    std::vector<short> d16(s16.size());
    CVectormath::MedianFilter2DWin5Short(d16.data(), s16.data(), 7, 7, 5);
    EXPECT_EQ(d16, s16);
}

TEST(MedianFilter2D, OutlierVanishesAndStepEdgeStays)
{
    const int cols = 32, rows = 12;
    std::vector<unsigned char> flat(cols * rows, 50), out(cols * rows);
    // The outlier is one of 9 values in a 3x3 window and one of 25 in a 5x5 window, so it sorts to
    // the end and not to the middle.
    flat[5 * cols + 9] = 250;
    CVectormath::MedianFilter2DWin3(out.data(), flat.data(), cols, cols, rows);
    EXPECT_EQ(out[5 * cols + 9], 50);
    CVectormath::MedianFilter2DWin5(out.data(), flat.data(), cols, cols, rows);
    EXPECT_EQ(out[5 * cols + 9], 50);

    // The majority decides beside the edge: at x = 12 three of the five window columns are 0,
    // which is 15 of 25 values, and at x = 13 three are 1. The step therefore does not move.
    std::vector<float> step(cols * rows), fout(cols * rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            step[y * cols + x] = x < 13 ? 0.0f : 1.0f;
    CVectormath::MedianFilter2DWin5(fout.data(), step.data(), cols, cols, rows);
    EXPECT_EQ(fout, step);
}

TEST(MedianFilter2D, FloatNaNStaysInsideItsWindows)
{
    const int cols = 20, rows = 10;
    std::mt19937 rng(39);
    auto src = ref2::randomFloats(rng, cols * rows);
    src[5 * cols + 10] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> got(src.size()), want(src.size());
    for (int radius : {1, 2}) {
        (radius == 1 ? win3<float>() : win5<float>())(got.data(), src.data(), cols, cols, rows);
        auto finite = src; // the sort-based reference needs an ordering
        finite[5 * cols + 10] = 0.0f;
        ref2::median2D(want.data(), finite.data(), cols, cols, rows, radius, 0);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                // This leaves out the 3 by 3 or 5 by 5 block around row 5, column 10. Replacing
                // the NaN by 0 changes the reference in that block alone, so the two results can
                // be compared elsewhere.
                const bool seesNaN = std::abs(y - 5) <= radius && std::abs(x - 10) <= radius;
                if (!seesNaN) {
                    ASSERT_EQ(got[y * cols + x], want[y * cols + x]) << radius << " " << x << "," << y;
                }
            }
    }
}
} // namespace
