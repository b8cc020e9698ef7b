/*
 * Checks the template search, absolute-difference sums, correlations, centroid, magnitude and
 * column maximum of CVectormath against the scalar references in ref2 and against small examples
 * worked by hand. The search tests share the Search fixture: cutTemplate has to run first because
 * it fills the template and its statistics, then a test sets the candidate positions, calls rough
 * or fine, and reads the count, positions and scores back from the same object. Search results
 * start at index 1 of the output arrays. The other tests build their own buffers, with seeded
 * generators to keep random input repeatable.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// ---- template search ----------------------------------------------------------

// A textured image with a template cut from it, and the work buffers.
struct Search
{
    // h is half the patch height, so a patch has 2 * 12 + 1 = 25 rows of 32 columns, 800 bytes in
    // all. At this h, patchCols may grow to 64 before the patch and templ arrays overflow.
    int cols = 160, rows = 120, h = 12, patchCols = 32;
    std::vector<unsigned char> image;
    alignas(16) unsigned char patch[25 * 64];
    alignas(16) unsigned char templ[25 * 64];
    alignas(16) int scratch[4];
    float templStd = 0, templMean = 0;
    std::vector<unsigned short> inRow, inCol, outRow, outCol;
    std::vector<unsigned char> scores;
    int outCount = -1;

    explicit Search(unsigned seed)
    {
        std::mt19937 rng(seed);
        image = ref2::randomBytes(rng, std::size_t(cols * rows));
        outRow.assign(64, 0xEEEE);
        outCol.assign(64, 0xEEEE);
        scores.assign(64, 0);
    }

    // The template is the patch at (row, col), with its own statistics.
    void cutTemplate(int row, int col)
    {
        const int n = (2 * h + 1) * patchCols;
        double sum = 0, sq = 0;
        for (int r = 0; r <= 2 * h; ++r)
            for (int c = 0; c < patchCols; ++c) {
                // There is no clipping here: the position must satisfy row + 24 < rows and col +
                // 31 < cols, or the read leaves the image.
                const unsigned char v = image[(row + r) * cols + col + c];
                templ[r * patchCols + c] = v;
                sum += v;
                sq += double(v) * v;
            }
        templMean = float(sum / n);
        // Population deviation: the mean square less the squared mean, divided by n and not by n -
        // 1.
        templStd = float(std::sqrt(sq / n - (sum / n) * (sum / n)));
    }

    void rough(int threshold)
    {
        CVectormath::RoughCorrelation(image.data(), inRow.data(), inCol.data(), outRow.data(), outCol.data(),
                                      int(inRow.size()), &outCount, patch, templ, scores.data(), h, cols, rows,
                                      scratch, patchCols, templStd, templMean, threshold);
    }

    // Passes one less than the number of entries because fine candidates start at index 1. inRow
    // and inCol therefore need a dummy first element, unlike in rough.
    void fine(int threshold, int colOffset)
    {
        CVectormath::FineCorrelation(image.data(), inRow.data(), inCol.data(), outRow.data(), outCol.data(),
                                     int(inRow.size()) - 1, &outCount, patch, templ, scores.data(), h, cols, rows,
                                     scratch, patchCols, templStd, templMean, threshold, colOffset);
    }

    int score(int row, int col, bool isFine) const
    {
        return ref2::templateScore(image.data(), cols, rows, templ, h, patchCols, templStd, templMean, row, col,
                                   isFine);
    }
};

TEST(RoughCorrelation, ScoresMatchTheReferenceAndSaturate)
{
    Search s(71);
    s.cutTemplate(40, 60);
    s.inRow = {40, 10, 90, 100};
    s.inCol = {60, 100, 5, 120};
    // Each candidate runs alone, so its score lands in slot 1 and cannot be merged with a
    // neighbour's. The patch at row 100 reaches past the bottom: 100 + 24 = 124, while the last
    // row is 119.
    for (std::size_t i = 0; i < s.inRow.size(); ++i) {
        std::fill(s.scores.begin(), s.scores.end(), 0);
        const std::vector<unsigned short> r{s.inRow[i]}, c{s.inCol[i]};
        Search one = s;
        one.inRow = r;
        one.inCol = c;
        one.rough(-1);
        ASSERT_EQ(one.outCount, 1);
        EXPECT_EQ(one.scores[1], s.score(s.inRow[i], s.inCol[i], false)) << i;
    }
    // The template against itself: a perfect match scores the top, never a
    // wrapped small value.
    Search self = s;
    self.inRow = {40};
    self.inCol = {60};
    self.rough(0);
    // Scores are bytes, so a value above 255 stored without a clamp would come back small. The
    // bound of 250 leaves a little room for rounding.
    EXPECT_GE(self.scores[1], 250);
    EXPECT_EQ(self.scores[0], 0);
}

TEST(RoughCorrelation, ClustersByFirstPositionAndKeepsTheFirstOfEqualScores)
{
    Search s(72);
    s.cutTemplate(50, 50);
    // (100, 100) and (110, 300): within 15 rows, so one slot.
    s.inRow = {50, 60};
    // Rows 50 and 60 are 10 apart and share a slot even though the columns differ by 70.
    s.inCol = {50, 120};
    s.rough(-1);
    EXPECT_EQ(s.outCount, 1);
    // (50, 50) and (70, 70): two slots.
    Search t(72);
    t.cutTemplate(50, 50);
    t.inRow = {50, 70};
    t.inCol = {50, 70};
    t.rough(-1);
    EXPECT_EQ(t.outCount, 2);
    EXPECT_EQ(t.outRow[1], 50);
    EXPECT_EQ(t.outRow[2], 70);
    EXPECT_EQ(t.outRow[0], 0xEEEE); // slot 0 is never written
    // Equal scores in one slot: the first stays. Every image row is the same,
    // so patches one row apart are identical.
    Search u(72);
    // Row 0 is copied over the other rows before the template is cut, since cutTemplate reads the
    // image as it stands.
    for (int r = 1; r < u.rows; ++r)
        std::copy(u.image.begin(), u.image.begin() + u.cols, u.image.begin() + r * u.cols);
    u.cutTemplate(50, 50);
    u.inRow = {20, 21};
    u.inCol = {50, 50};
    u.rough(-1);
    EXPECT_EQ(u.outCount, 1);
    ASSERT_EQ(u.score(20, 50, false), u.score(21, 50, false));
    EXPECT_GT(u.scores[1], 200);
    EXPECT_EQ(u.outRow[1], 20);
}

TEST(RoughCorrelation, NothingToScore)
{
    Search s(73);
    s.cutTemplate(10, 10);
    s.rough(0);
    EXPECT_EQ(s.outCount, 0);
    for (unsigned char v : s.scores)
        EXPECT_EQ(v, 0);
    // Patches past a row's end, left of column 0, or a flat template.
    s.inRow = {10, 10};
    // With 32 columns, a patch at 144 would end at column 175, past the last column 159. The cast
    // turns -3 into 65533, which has the same 16 bits.
    s.inCol = {static_cast<unsigned short>(s.cols - 16), static_cast<unsigned short>(-3)};
    s.rough(-1);
    EXPECT_EQ(s.outCount, 0);
    s.inCol = {10, 10};
    s.templStd = 0.0f;
    s.rough(0);
    EXPECT_EQ(s.outCount, 0);
    // NaN compares false with everything, so a guard that only tests for a value at or below zero
    // would let it through.
    s.templStd = std::numeric_limits<float>::quiet_NaN();
    s.rough(0);
    EXPECT_EQ(s.outCount, 0);
}

TEST(RoughCorrelation, RowsPastTheBottomRepeatTheLastRow)
{
    Search s(74);
    const int row = s.rows - 5; // 25 patch rows, 20 of them below the image
    s.cutTemplate(40, 20);
    s.inRow = {static_cast<unsigned short>(row)};
    s.inCol = {20};
    s.rough(-1);
    ASSERT_EQ(s.outCount, 1);
    EXPECT_EQ(s.scores[1], s.score(row, 20, false));
    // With one candidate, patch still holds the pixels gathered for it. Its row 24 stands for
    // image row 139, which is clamped to row 119.
    EXPECT_EQ(s.patch[24 * s.patchCols], s.image[(s.rows - 1) * s.cols + 20]);
}

TEST(FineCorrelation, FindsTheTemplateAndReportsItsCentre)
{
    Search s(75);
    s.cutTemplate(40, 60);
    // Candidates are read from index 1; index 0 is ignored.
    s.inRow = {999, 43};
    // The start is three rows below and three columns left of the template, so the search has to
    // move to find it.
    s.inCol = {999, 57};
    s.fine(100, 12);
    ASSERT_EQ(s.outCount, 1);
    EXPECT_EQ(s.outRow[1], 40 + 12);
    // Half of the 32 columns is 16: the colOffset argument supplies 12 and the kernel adds the
    // other 4, giving 76. The row gains h, giving 52.
    EXPECT_EQ(s.outCol[1], 60 + 4 + 12);
    EXPECT_EQ(s.scores[1], s.score(40, 60, true));
    EXPECT_GE(s.scores[1], 250);
}

// ---- sums and means ---------------------------------------------------------------

TEST(SumAbsDiff, BytesExactOverLengthsAndLarge)
{
    std::mt19937 rng(76);
    for (int count = 0; count <= 200; ++count) {
        // The extra byte keeps the vectors non-empty at count 0, so data() points at a real
        // element.
        const auto a = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
        const auto b = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
        ASSERT_EQ(CVectormath::SumAbsDiff(a.data(), b.data(), count), ref2::sumAbsDiff(a.data(), b.data(), count));
    }
    std::vector<unsigned char> zeros(100, 0), full(100, 255);
    EXPECT_EQ(CVectormath::SumAbsDiff(zeros.data(), full.data(), 100), 25500);
    const int big = 20 * 1000 * 1000; // 5.1e9: beyond 32 bits
    std::vector<unsigned char> z(big, 0), f(big, 255);
    EXPECT_EQ(CVectormath::SumAbsDiff(z.data(), f.data(), big), 255LL * big);
    EXPECT_EQ(CVectormath::SumAbsDiff(z.data(), f.data(), -4), 0);
}

TEST(SumAbsDiff, FloatsInLaneOrder)
{
    std::mt19937 rng(77);
    for (int count = 0; count <= 30; ++count) {
        const auto a = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        ref2::Lanes lanes;
        // Float addition depends on order, so the expected value is built in the kernel's order:
        // element i goes to lane i % 4, the lanes are totalled, then the left-overs are added one
        // at a time. For count 6, elements 0 to 3 use the lanes, and 4 and 5 follow the total.
        const int whole = count / 4 * 4;
        for (int i = 0; i < whole; ++i)
            lanes.add(i % 4, std::fabs(a[i] - b[i]));
        float want = lanes.total();
        for (int i = whole; i < count; ++i)
            want += std::fabs(a[i] - b[i]);
        ASSERT_TRUE(ref2::sameFloat(CVectormath::SumAbsDiff(a.data(), b.data(), count), want));
    }
    const float a[2] = {1, -1}, b[2] = {0, 0};
    EXPECT_EQ(CVectormath::SumAbsDiff(a, b, 2), 2.0f);
}

TEST(Correlations, MatchReferenceOverLengths)
{
    std::mt19937 rng(78);
    for (int count = 1; count <= 40; ++count) {
        const auto a = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        auto b = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        // -32768 has no positive 16-bit counterpart and squares to 2^30. It also keeps the sum of
        // b's squares above zero at every length.
        b[0] = -32768;
        const auto d = ref2::pairSums<double>(a.data(), b.data(), count);
        const auto f = ref2::pairSums<float>(a.data(), b.data(), count);
        ASSERT_TRUE(ref2::sameDouble(CVectormath::Correlation(a.data(), b.data(), count), d.ab / count));
        ASSERT_TRUE(ref2::sameFloat(CVectormath::CorrelationF(a.data(), b.data(), count), f.ab / float(count)));
        ASSERT_TRUE(ref2::sameDouble(CVectormath::NormalizedCorrelation(a.data(), b.data(), count),
                                     d.ab / std::sqrt(d.aa * d.bb)));
        // The conversions are part of the expected result: the product is formed in float, widened
        // for the square root, and narrowed again before the division.
        ASSERT_TRUE(ref2::sameFloat(CVectormath::NormalizedCorrelationF(a.data(), b.data(), count),
                                    f.ab / float(std::sqrt(double(f.aa * f.bb)))));
        ASSERT_TRUE(ref2::sameDouble(CVectormath::NormalizedCovariance(a.data(), b.data(), count),
                                     ref2::normalizedCovariance<double>(a.data(), b.data(), count)));
        ASSERT_TRUE(ref2::sameFloat(CVectormath::NormalizedCovarianceF(a.data(), b.data(), count),
                                    ref2::normalizedCovariance<float>(a.data(), b.data(), count)));
    }
}

TEST(Correlations, Examples)
{
    const short a[] = {1, 2}, b[] = {3, 4};
    EXPECT_EQ(CVectormath::Correlation(a, b, 2), 5.5);
    EXPECT_EQ(CVectormath::CorrelationF(a, b, 2), 5.5f);
    const short x[] = {1, 0}, y[] = {0, 1};
    EXPECT_EQ(CVectormath::NormalizedCorrelation(x, y, 2), 0.0);
    std::vector<short> v(11), twice(11);
    for (int i = 0; i < 11; ++i) {
        v[i] = short(i * 37 - 100);
        twice[i] = short(2 * v[i]);
    }
    EXPECT_NEAR(CVectormath::NormalizedCorrelation(v.data(), twice.data(), 11), 1.0, 1e-12);
    EXPECT_NEAR(CVectormath::NormalizedCorrelationF(v.data(), twice.data(), 11), 1.0f, 1e-6);
    // Around the mean 2 the deviations are -1, 0, 1 and 1, 0, -1, so the result is -2 / sqrt(2 *
    // 2) = -1.
    const short up[] = {1, 2, 3}, down[] = {3, 2, 1};
    EXPECT_NEAR(CVectormath::NormalizedCovariance(up, down, 3), -1.0, 1e-12);
    EXPECT_NEAR(CVectormath::NormalizedCovarianceF(up, down, 3), -1.0f, 1e-6);
    const short zeros[] = {0, 0};
    EXPECT_TRUE(std::isnan(CVectormath::NormalizedCorrelation(zeros, zeros, 2)));
}

TEST(Centroid, OneBasedIntensityCentre)
{
    float x = -1, y = -1;
    const unsigned char ones[4] = {1, 1, 1, 1};
    CVectormath::Centroid(x, y, ones, 2, 2, 0);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 1.5f);
    const unsigned char dot[6] = {9, 0, 0, 0, 0, 0};
    CVectormath::Centroid(x, y, dot, 3, 2, 0);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.0f);
    const unsigned char dark[6] = {};
    // A dark image has no weight to divide by. The result is 0 and not NaN, and a lit pixel cannot
    // give 0 because positions start at 1.
    CVectormath::Centroid(x, y, dark, 3, 2, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST(Centroid, ColumnsCountFromFirstColumnInGroupsAndLeftOvers)
{
    std::mt19937 rng(79);
    for (int cols : {5, 16, 17, 40, 53})
        for (int first : {0, 1, 3})
            for (int rows : {1, 4}) {
                const auto image = ref2::randomBytes(rng, std::size_t(cols * rows));
                float s = 0, sx = 0, sy = 0;
                for (int r = 0; r < rows; ++r) {
                    // Row sums are exact integers, converted to float once per row. The totals
                    // must round at the same points as the kernel's for sameFloat to hold.
                    long long rs = 0, rx = 0;
                    for (int c = first; c < cols; ++c) {
                        rs += image[r * cols + c];
                        rx += (long long)(c - first + 1) * image[r * cols + c];
                    }
                    s += float(rs);
                    sx += float(rx);
                    sy += float((r + 1) * rs);
                }
                float x, y;
                CVectormath::Centroid(x, y, image.data(), cols, rows, first);
                ASSERT_TRUE(ref2::sameFloat(x, sx / s)) << cols << " " << first;
                ASSERT_TRUE(ref2::sameFloat(y, sy / s)) << cols << " " << first;
            }
    // A single lit pixel in a left-over column, counted from firstCol as well.
    std::vector<unsigned char> image(20, 0);
    // Column 19 counted from column 2 is 19 - 2 + 1 = 18.
    image[19] = 5;
    float x, y;
    CVectormath::Centroid(x, y, image.data(), 20, 1, 2);
    EXPECT_EQ(x, 18.0f);
}

TEST(Distance, MagnitudeInPlace)
{
    std::mt19937 rng(80);
    for (int count = 0; count <= 13; ++count) {
        auto d = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto s = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        // The first argument is both input and output, so its values are saved before the call.
        const auto orig = d;
        CVectormath::Distance(d.data(), s.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ref2::sameFloat(d[i], std::sqrt(orig[i] * orig[i] + s[i] * s[i])));
    }
    float d[2] = {3, std::numeric_limits<float>::infinity()}, s[2] = {4, 1};
    CVectormath::Distance(d, s, 2);
    EXPECT_EQ(d[0], 5.0f);
    EXPECT_TRUE(std::isinf(d[1]));
}

TEST(MaxAbsoluteValue, SaturatesInGroupsAndWrapsLeftOvers)
{
    std::mt19937 rng(81);
    for (int lines : {0, 1, 3})
        for (int count = 0; count <= 20; ++count) {
            const int stride = count + 2;
            // At least one line is allocated so that src[0] exists even when lines is 0.
            auto src = ref2::randomShorts(rng, std::size_t(std::max(lines, 1) * stride));
            src[0] = -32768;
            std::vector<short> d(static_cast<std::size_t>(count) + 1, 7);
            CVectormath::MaxAbsoluteValue(d.data(), src.data(), lines, stride, count);
            for (int j = 0; j < count; ++j) {
                // Whole groups of eight clamp |-32768| to 32767. Left-over columns keep 32768
                // through the comparison and wrap when stored, so with one line column 0 gives
                // 32767 at count 8 but -32768 at count 7.
                const bool g = j < count / 8 * 8;
                int m = 0;
                for (int k = 0; k < lines; ++k)
                    m = std::max(m, g ? std::min(std::abs(int(src[k * stride + j])), 32767)
                                      : std::abs(int(src[k * stride + j])));
                ASSERT_EQ(d[j], ref2::wrap16(m)) << lines << " " << count << " " << j;
            }
            ASSERT_EQ(d[count], 7);
        }
    const short lines[] = {-5, 3, 4, -7};
    short d[2];
    CVectormath::MaxAbsoluteValue(d, lines, 2, 2, 2);
    EXPECT_EQ(d[0], 5);
    EXPECT_EQ(d[1], 7);
}
} // namespace
