/*
 * Checks the byte kernels ExtremumFilter and Filter2x2 over many sizes against a per-element rule,
 * then on small inputs with results worked out by hand. Two helpers allocate the output, prefill
 * it with a marker and call the kernel, so writes outside the count or skipped border pixels
 * become visible.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The number of inputs picks the overload: three, or else five, so in must hold exactly three or
// at least five rows. The result is one byte longer than count, and that byte must still be 7
// afterwards.
std::vector<unsigned char> extremum(const std::vector<std::vector<unsigned char>>& in, int count)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(count) + 1, 7);
    if (in.size() == 3)
        CVectormath::ExtremumFilter(out.data(), in[0].data(), in[1].data(), in[2].data(), count);
    else
        CVectormath::ExtremumFilter(out.data(), in[0].data(), in[1].data(), in[2].data(), in[3].data(),
                                    in[4].data(), count);
    return out;
}

TEST(ExtremumFilter, EveryElementFollowsOneRuleInGroupsAndLeftOvers)
{
    std::mt19937 rng(41);
    for (int n : {3, 5})
        for (int count = 0; count <= 50; ++count) {
            std::vector<std::vector<unsigned char>> in;
            for (int r = 0; r < n; ++r)
                in.push_back(ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1));
            if (count > 3) { // ties of distance between 0 and 254, and full scale
                // Distance is measured from 127, so 0 and 254 are both 127 away, while 255 below
                // is 128 away, the largest distance a byte can have.
                in[0][1] = 0;
                in[n - 1][1] = 254;
                in[1][2] = 255;
            }
            const auto out = extremum(in, count);
            for (int i = 0; i < count; ++i) {
                unsigned char v[5];
                for (int r = 0; r < n; ++r)
                    v[r] = in[r][i];
                ASSERT_EQ(out[i], ref2::extremum(v, n)) << n << " " << count << " " << i;
            }
            ASSERT_EQ(out[count], 7);
        }
}

TEST(ExtremumFilter, BlendsTheFarthestValueWithTheMeanOfTheOthers)
{
    // 0, 127, 200: E = 0 (distance 127), A = 163.
    const std::vector<std::vector<unsigned char>> in{{0}, {127}, {200}};
    // The mean (127 + 200) >> 1 is 163. The extreme value weighs its distance, 127, and the mean
    // the rest of 128, so the result is 163 >> 7 = 1.
    EXPECT_EQ(extremum(in, 1)[0], (163 * 1 + 0 * 127) >> 7);
    // Full-scale 255 (distance 128) comes through unchanged; mid-grey gives A.
    EXPECT_EQ(extremum({{255}, {10}, {20}}, 1)[0], 255);
    EXPECT_EQ(extremum({{127}, {127}, {127}, {127}, {127}}, 1)[0], 127);
    // 0 and 254 tie at distance 127: the later input wins, whatever its position.
    std::vector<std::vector<unsigned char>> tie(3, std::vector<unsigned char>(19, 127));
    for (int i = 0; i < 19; ++i) {
        tie[0][i] = 0;
        tie[2][i] = 254;
    }
    // With 254 as the winner, the mean of 0 and 127 is 63 and (63 + 254 * 127) >> 7 = 252. Had the
    // first input won, the result would be 190 >> 7 = 1.
    const auto out = extremum(tie, 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(out[i], (((0 + 127) >> 1) * 1 + 254 * 127) >> 7);
}

std::vector<unsigned char> filter2x2(const std::vector<unsigned char>& src, int cols, int rows)
{
    // The border must be written as 0, so a border pixel the kernel skips would still show 99.
    std::vector<unsigned char> dst(src.size(), 99);
    CVectormath::Filter2x2(dst.data(), src.data(), cols, rows);
    return dst;
}

TEST(Filter2x2, MatchesBlockMeansForManyWidths)
{
    std::mt19937 rng(42);
    for (int cols = 1; cols <= 40; ++cols)
        for (int rows : {1, 2, 3, 6}) {
            const auto src = ref2::randomBytes(rng, std::size_t(cols * rows));
            const auto dst = filter2x2(src, cols, rows);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < cols; ++x) {
                    // The last row and column have no neighbour below or to the right. Elsewhere
                    // the sum is formed in int, at most 1020, and the shift drops the fraction.
                    const int want = (y == rows - 1 || x == cols - 1)
                                         ? 0
                                         : (src[y * cols + x] + src[y * cols + x + 1] + src[(y + 1) * cols + x] +
                                            src[(y + 1) * cols + x + 1]) >>
                                               2;
                    ASSERT_EQ(dst[y * cols + x], want) << cols << "x" << rows << " at " << x << "," << y;
                }
        }
}

TEST(Filter2x2, SmallExamples)
{
    // The two full blocks give 120 >> 2 = 30 and 161 >> 2 = 40.
    EXPECT_EQ(filter2x2({10, 20, 30, 40, 50, 61}, 3, 2), (std::vector<unsigned char>{30, 40, 0, 0, 0, 0}));
    EXPECT_EQ(filter2x2({255, 255, 255, 254}, 2, 2)[0], 254);
    EXPECT_EQ(filter2x2({1, 2, 3}, 1, 3), (std::vector<unsigned char>{0, 0, 0}));
    const std::vector<unsigned char> c(20 * 4, 77);
    const auto out = filter2x2(c, 20, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(out[y * 20 + x], (y == 3 || x == 19) ? 0 : 77);
}
} // namespace
