/*
 * Checks the averaging, blending and masking kernels of CVectormath, plus AddSaturate, for short
 * and odd counts. Many of these kernels treat whole groups of 8 or 16 elements by one rounding or
 * overflow rule and the left-over elements by another, so the expected values often depend on
 * inGroup. Random data comes from generators with fixed seeds, and hand-worked cases pin down the
 * limits. SourceSet and randomSources supply the kernels that take a table of source pointers, and
 * marker elements past the count catch writes that run too far.
 */
#include "vectormath/CVectormath.h"
#include "vectormath/ReferenceKernelsII.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Counts up to 50 cover no group, one, two and three groups of 16, with each possible number of
// left-over elements.
constexpr int kMaxCount = 50;

bool inGroup(int i, int count, int group)
{
    // The division must come first, because it drops the remainder: for count 37 and group 16 it
    // gives 2 * 16 = 32, so index 31 is in a group and 32 is left over.
    return i < count / group * group;
}

TEST(PersistImage, MatchesReferenceForWeightsInAndOutOfRange)
{
    std::mt19937 rng(51);
    // The weights are sixteenths. Several pairs sum to 16; the others, and the negative one, drive
    // the result out of the byte range, where groups and left-over elements may differ.
    const int weights[][2] = {{14, 2}, {16, 0}, {0, 16}, {8, 8}, {20, 0}, {-3, 19}, {300, 7}, {40000, 1}};
    for (const auto& w : weights)
        for (int count = 0; count <= kMaxCount; ++count) {
            const auto cur = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
            const auto prev = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
            // The extra last byte is a marker that has to stay 5. It also keeps the vectors from
            // being empty at count 0.
            std::vector<unsigned char> dst(static_cast<std::size_t>(count) + 1, 5);
            CVectormath::PersistImage(cur.data(), prev.data(), dst.data(), w[0], w[1], count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(dst[i], ref2::persist(cur[i], prev[i], w[0], w[1], inGroup(i, count, 16)))
                    << w[0] << "," << w[1] << " count " << count << " at " << i;
            ASSERT_EQ(dst[count], 5);
        }
}

TEST(PersistImage, Examples)
{
    std::vector<unsigned char> cur(20, 255), prev(20, 0), dst(20);
    CVectormath::PersistImage(cur.data(), prev.data(), dst.data(), 14, 2, 20);
    // 255 * 14 / 16 = 223.125, cut to 223 in the group and in the four left-over bytes alike.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dst[i], 223);
    CVectormath::PersistImage(cur.data(), prev.data(), dst.data(), 20, 0, 20);
    EXPECT_EQ(dst[0], 255); // saturated in the group
    EXPECT_EQ(dst[19], 62); // 318 mod 256 left over
    // The persisted frame is both previous and destination.
    CVectormath::PersistImage(cur.data(), prev.data(), prev.data(), 2, 14, 20);
    // 255 * 2 / 16 = 31.875 is cut to 31; the old zeros in prev add nothing.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(prev[i], 31);
}

TEST(TemporalAverages, GroupsRoundUpWhereLeftOversRoundDown)
{
    for (int count = 0; count <= kMaxCount; ++count) {
        std::vector<unsigned char> dst(static_cast<std::size_t>(count), 1), src(static_cast<std::size_t>(count), 2);
        CVectormath::TemporalAverage2(dst.data(), src.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(dst[i], inGroup(i, count, 16) ? 2 : 1) << count << " " << i;

        std::vector<unsigned char> d4(static_cast<std::size_t>(count), 0), zero(static_cast<std::size_t>(count), 0), one(static_cast<std::size_t>(count), 1);
        // The fast form averages in pairs and rounds up each time: 0 and 1 give 1, then 1 and 0
        // give 1 again. Left over, the plain sum 1 >> 2 is 0.
        CVectormath::TemporalAverage4Fast(d4.data(), zero.data(), zero.data(), one.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(d4[i], inGroup(i, count, 16) ? 1 : 0);
        // The four-frame form truncates everywhere, so zero can be destination and input at once
        // and must come back as 0.
        CVectormath::TemporalAverage4(zero.data(), zero.data(), zero.data(), one.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(zero[i], 0);
    }
}

TEST(TemporalAverages, MatchReferenceOnRandomFrames)
{
    std::mt19937 rng(52);
    for (int count = 0; count <= kMaxCount; ++count) {
        const auto a = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        const auto c = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        const auto d = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        // The first argument is both the first frame and the destination, so each kernel needs its
        // own copy of a.
        auto t2 = a, t4 = a, t4f = a;
        CVectormath::TemporalAverage2(t2.data(), b.data(), count);
        CVectormath::TemporalAverage4(t4.data(), b.data(), c.data(), d.data(), count);
        CVectormath::TemporalAverage4Fast(t4f.data(), b.data(), c.data(), d.data(), count);
        for (int i = 0; i < count; ++i) {
            const bool g = inGroup(i, count, 16);
            ASSERT_EQ(t2[i], g ? (a[i] + b[i] + 1) >> 1 : (a[i] + b[i]) >> 1);
            ASSERT_EQ(t4[i], (a[i] + b[i] + c[i] + d[i]) >> 2);
            // The order of pairing matters to the result: for a, b, c, d = 1, 0, 1, 0 both pairs
            // round up to 1 and the group gives 1, while the plain sum 2 >> 2 gives 0.
            const int late = (d[i] + c[i] + 1) >> 1, early = (b[i] + a[i] + 1) >> 1;
            ASSERT_EQ(t4f[i], g ? (late + early + 1) >> 1 : (a[i] + b[i] + c[i] + d[i]) >> 2);
        }
    }
}

TEST(FloatAverage, InPlaceAndWeightedMatchTheirFormulas)
{
    std::mt19937 rng(53);
    for (int count = 0; count <= 20; ++count) {
        const auto a = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        auto d = a;
        CVectormath::Average(d.data(), b.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ref2::sameFloat(d[i], (a[i] + b[i]) * 0.5f));
        for (float w : {0.0f, 0.25f, 1.0f / 3.0f, 1.0f, 1.5f}) {
            std::vector<float> out(static_cast<std::size_t>(count));
            CVectormath::Average(out.data(), a.data(), b.data(), count, w);
            // The weight w belongs to the first image and the rest to the second. It is not
            // limited to 0 to 1: 1.5 leaves -0.5 for b.
            const float rest = 1.0f - w;
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(ref2::sameFloat(out[i], b[i] * rest + a[i] * w));
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity plus 1 stays infinite, while 1 + NaN and -infinity + infinity give NaN. The last
    // pair sits at index 4, past the first four elements. NaN equals nothing, hence the isnan
    // checks below.
    std::vector<float> d{inf, 1, 2, 3, -inf}, s{1, std::nanf(""), 2, 3, inf};
    CVectormath::Average(d.data(), s.data(), 5);
    EXPECT_EQ(d[0], inf);
    EXPECT_TRUE(std::isnan(d[1]));
    EXPECT_TRUE(std::isnan(d[4]));
}

TEST(ColumnAverage, RoundsInGroupsAndTruncatesLeftOvers)
{
    std::mt19937 rng(54);
    for (int lines : {1, 2, 3, 7})
        for (int count = 0; count <= 20; ++count) {
            // The rows lie three elements further apart than count, so a kernel that stepped by
            // count would average the wrong elements.
            const int stride = count + 3;
            const auto src = ref2::randomShorts(rng, std::size_t(lines * stride));
            std::vector<short> dst(static_cast<std::size_t>(count) + 1, 5);
            CVectormath::Average(dst.data(), src.data(), lines, stride, count);
            for (int j = 0; j < count; ++j)
                ASSERT_EQ(dst[j], ref2::columnAverage(src.data(), lines, stride, j, inGroup(j, count, 8)))
                    << lines << " " << count << " " << j;
            ASSERT_EQ(dst[count], 5);
        }
    // Columns (1, 2): 1.5 rounds to 2 in a group, truncates to 1 left over.
    std::vector<short> src(2 * 9), dst(9);
    // Nine columns make one group of eight and a single left-over column, so dst[0] and dst[8]
    // show the two rules side by side.
    for (int j = 0; j < 9; ++j) {
        src[j] = 1;
        src[9 + j] = 2;
    }
    CVectormath::Average(dst.data(), src.data(), 2, 9, 9);
    EXPECT_EQ(dst[0], 2);
    EXPECT_EQ(dst[8], 1);
    // No rows: nothing is written.
    std::vector<short> untouched(9, 77);
    CVectormath::Average(untouched.data(), src.data(), 0, 9, 9);
    EXPECT_EQ(untouched, std::vector<short>(9, 77));
}

TEST(Average2, TruncatesTowardZero)
{
    std::mt19937 rng(55);
    for (int count = 0; count <= 20; ++count) {
        const auto a = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        std::vector<short> d(static_cast<std::size_t>(count));
        CVectormath::Average2(d.data(), a.data(), b.data(), count);
        // The sum is formed in int and divided, not shifted: -3 / 2 is -1, while -3 >> 1 would be
        // -2.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(d[i], (int(a[i]) + int(b[i])) / 2);
    }
    std::vector<short> a(9, -3), b(9, 0), d(9);
    CVectormath::Average2(d.data(), a.data(), b.data(), 9);
    EXPECT_EQ(d[0], -1);
    EXPECT_EQ(d[8], -1);
    // Two values of -32768 sum to -65536, which would wrap to 0 in 16 bits. The right average
    // shows that the sum is kept wider.
    std::vector<short> m(9, -32768);
    CVectormath::Average2(d.data(), m.data(), m.data(), 9);
    EXPECT_EQ(d[0], -32768);
    EXPECT_EQ(d[8], -32768);
}

TEST(WeightedAverage, PercentOfTheSecondImage)
{
    std::mt19937 rng(56);
    for (int percent : {-5, 0, 1, 50, 99, 100, 130})
        for (int count = 0; count <= 40; ++count) {
            const auto a = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
            const auto b = ref2::randomBytes(rng, static_cast<std::size_t>(count) + 1);
            std::vector<unsigned char> d(static_cast<std::size_t>(count) + 1, 3);
            CVectormath::WeightedAverage(d.data(), a.data(), b.data(), count, percent);
            // The percentage becomes a share of 256, cut to an integer: 1 gives 2, 50 gives 128
            // and 99 gives 253. The first image gets the remainder, so the two weights always sum
            // to 256.
            const int wb = percent * 256 / 100;
            for (int i = 0; i < count; ++i) {
                // At or beyond 0 and 100 the result is a plain copy of one image, so wb is not
                // used for -5 or 130.
                const int want = percent <= 0 ? a[i] : (percent >= 100 ? b[i] : (a[i] * (256 - wb) + b[i] * wb) >> 8);
                ASSERT_EQ(d[i], want) << percent << " " << count;
            }
            ASSERT_EQ(d[count], 3);
        }
    std::vector<unsigned char> zero(1, 0), full(1, 255), d(1);
    CVectormath::WeightedAverage(d.data(), zero.data(), full.data(), 1, 50);
    // 255 * 128 >> 8 = 127, as the shift drops the half.
    EXPECT_EQ(d[0], 127);
}

TEST(ApplyDivisorMask, GroupsSaturateWhereLeftOversKeepLowBits)
{
    std::mt19937 rng(57);
    for (int count = 0; count <= kMaxCount; ++count) {
        const auto src = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        auto mask = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(count), 0, 1024);
        if (count > 2)
            mask[1] = 40000; // outside the range: read as negative by the group part
        std::vector<unsigned char> d(static_cast<std::size_t>(count));
        CVectormath::ApplyDivisorMask(d.data(), src.data(), mask.data(), count);
        // The large mask at index 1 falls in the left-over part for counts below 16 and in a group
        // from 16 on, so both readings of it are tested.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(d[i], ref2::applyDivisor(src[i], mask[i], inGroup(i, count, 16))) << count << " " << i;
    }
}

// Rows of frames for the source-set kernels.
struct SourceSet
{
    std::vector<std::vector<unsigned char>> rows;
    // The pointers refer to the buffers owned by rows. Moving a SourceSet keeps those buffers, but
    // a copy would still point into the original's rows, so the original must outlive it.
    std::vector<const unsigned char*> ptrs;
};

SourceSet randomSources(std::mt19937& rng, int n, int count)
{
    SourceSet s;
    for (int r = 0; r < n; ++r)
        s.rows.push_back(ref2::randomBytes(rng, static_cast<std::size_t>(count)));
    // The pointers are taken once all rows are in place; changing the size of a row later could
    // leave its pointer dangling.
    for (const auto& row : s.rows)
        s.ptrs.push_back(row.data());
    return s;
}

TEST(MaskAverage, BytesWithAndWithoutSourceWeights)
{
    std::mt19937 rng(58);
    for (int n : {1, 2, 3, 5, 8})
        for (int count = 0; count <= 40; ++count) {
            const SourceSet s = randomSources(rng, n, count);
            const auto mask = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(count), 0, 600);
            auto weights = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(n), 0, 40);
            std::vector<unsigned char> plain(static_cast<std::size_t>(count)), weighted(static_cast<std::size_t>(count));
            CVectormath::MaskAverage(plain.data(), s.ptrs.data(), n, mask.data(), count);
            CVectormath::MaskAverage(weighted.data(), s.ptrs.data(), n, mask.data(), count, weights.data());
            for (int j = 0; j < count; ++j) {
                const bool g = inGroup(j, count, 16);
                std::uint32_t sum = 0, wsum = 0;
                for (int r = 0; r < n; ++r) {
                    sum += s.rows[r][j];
                    wsum += ref2::weightedTerm(s.rows[r][j], weights[r]);
                }
                // Both branches pick bits 8 to 15 of the product, so they agree even on overflow:
                // sum 510 with mask 600 gives 306000, and either way the byte is 171.
                const unsigned char wantPlain = g ? (unsigned char)(std::uint16_t(sum * mask[j]) >> 8)
                                                  : (unsigned char)(((sum * mask[j]) >> 8) & 0xFF);
                // In a group the weighted sum is cut to 16 bits before the multiplication, and the
                // shifted product is then limited. A left-over element wraps instead: sum 300 with
                // mask 256 gives 300, and 300 & 0xFF = 44.
                const std::uint32_t full = (std::uint16_t(wsum) * std::uint32_t(mask[j])) >> 8;
                const unsigned char wantWeighted =
                    g ? ref2::clampByte(full) : (unsigned char)(((wsum * mask[j]) >> 8) & 0xFF);
                ASSERT_EQ(plain[j], wantPlain) << n << " " << count << " " << j;
                ASSERT_EQ(weighted[j], wantWeighted) << n << " " << count << " " << j;
            }
        }
}

TEST(MaskAverage, ShortSourcesUseTheirOwnMaskEverywhere)
{
    std::mt19937 rng(59);
    for (int n : {1, 3, 4})
        for (int count = 0; count <= 30; ++count) {
            std::vector<std::vector<short>> rows;
            std::vector<const short*> ptrs;
            for (int r = 0; r < n; ++r)
                rows.push_back(ref2::randomShorts(rng, static_cast<std::size_t>(count)));
            for (const auto& row : rows)
                ptrs.push_back(row.data());
            const auto mask = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(count), 0, 65535);
            std::vector<short> d(static_cast<std::size_t>(count));
            CVectormath::MaskAverage(d.data(), ptrs.data(), n, mask.data(), count);
            for (int j = 0; j < count; ++j) {
                std::uint32_t s = 0;
                for (int r = 0; r < n; ++r)
                    s += std::uint32_t(std::int64_t(rows[r][j]) * mask[j]);
                // Mask 256 stands for a factor of one, as 1000 * 256 >> 8 = 1000. A large mask
                // leaves the short range: 32767 * 65535 >> 8 = 8388224, which is limited to 32767.
                ASSERT_EQ(d[j], std::clamp(std::int32_t(s) >> 8, -32768, 32767)) << n << " " << count << " " << j;
            }
        }
}

TEST(MaskAverageWithDifferentDivisors, WeightedSumLimitedTo255)
{
    std::mt19937 rng(60);
    for (int n : {1, 2, 4})
        for (int count = 0; count <= 40; ++count) {
            const SourceSet s = randomSources(rng, n, count);
            auto weights = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(n), 0, 48);
            std::vector<unsigned char> d(static_cast<std::size_t>(count));
            CVectormath::MaskAverageWithDifferentDivisors(d.data(), s.ptrs.data(), n, count, weights.data());
            for (int j = 0; j < count; ++j) {
                std::uint32_t sum = 0;
                for (int r = 0; r < n; ++r)
                    sum += ref2::weightedTerm(s.rows[r][j], weights[r]);
                // A sum of 300 becomes 255 in a group but 300 & 0xFF = 44 when left over.
                const unsigned char want = inGroup(j, count, 16) ? (unsigned char)std::min<std::uint32_t>(sum, 255)
                                                                 : (unsigned char)(sum & 0xFF);
                ASSERT_EQ(d[j], want);
            }
        }
    const SourceSet one = randomSources(rng, 1, 21);
    unsigned short sixteen = 16;
    std::vector<unsigned char> d(21);
    // Weight 16 is a factor of one, so a single source must come back unchanged, in the group of
    // 16 and in the five bytes after it.
    CVectormath::MaskAverageWithDifferentDivisors(d.data(), one.ptrs.data(), 1, 21, &sixteen);
    EXPECT_EQ(d, one.rows[0]);
}

// Inner mean of rows 1 .. n-2, outer maximum of the first and last rows.
unsigned char outerBlend(const SourceSet& s, int n, unsigned short mask, unsigned char select, int j, int weight)
{
    // With two sources there is no inner row, so the sum and the mean stay 0 and just the outer
    // maximum contributes.
    unsigned sum = 0;
    for (int r = 1; r < n - 1; ++r)
        sum += s.rows[r][j];
    const unsigned a = ((sum & 0xFFFF) * mask & 0xFFFF) >> 8;
    // The selection byte is used as a bit mask: 0xFF keeps the maximum and 0 removes it, so other
    // values would keep some of its bits.
    const unsigned m = std::max(s.rows[0][j], s.rows[n - 1][j]) & select;
    // A negative weight means adaptive, where the maximum is its own weight. With a = 100 and m =
    // 200, adaptive gives (100 * 55 + 200 * 200) >> 8 = 177 and a fixed weight of 90 gives (100 *
    // 165 + 200 * 90) >> 8 = 134.
    const unsigned total = weight < 0 ? a * (255 - m) + m * m : a * (255 - weight) + m * weight;
    // The two weights sum to 255 but the shift divides by 256, so a blend of 255 with 255 gives
    // 65025 >> 8 = 254.
    return (unsigned char)(std::min(total, 65535u) >> 8);
}

TEST(OuterMaximumBlends, UseFirstAndLastSourcesForEveryCount)
{
    std::mt19937 rng(61);
    for (int n : {2, 3, 4, 5, 7})
        for (int count = 0; count <= 40; ++count) {
            const SourceSet s = randomSources(rng, n, count);
            const auto mask = ref2::randomVector<unsigned short>(rng, static_cast<std::size_t>(count), 0, 256);
            auto select = ref2::randomVector<unsigned char>(rng, static_cast<std::size_t>(count), 0, 1);
            // The random 0 or 1 is widened to a full byte mask, the form the blend expects.
            for (auto& v : select)
                v = v ? 0xFF : 0x00;
            std::vector<unsigned char> adaptive(static_cast<std::size_t>(count)), fixed(static_cast<std::size_t>(count));
            CVectormath::AdaptiveAverage(adaptive.data(), s.ptrs.data(), n, mask.data(), count, select.data());
            CVectormath::WeightAdjustAverage(fixed.data(), s.ptrs.data(), n, mask.data(), count, select.data(), 90);
            for (int j = 0; j < count; ++j) {
                ASSERT_EQ(adaptive[j], outerBlend(s, n, mask[j], select[j], j, -1)) << n << " " << count;
                ASSERT_EQ(fixed[j], outerBlend(s, n, mask[j], select[j], j, 90)) << n << " " << count;
            }
        }
}

TEST(OuterMaximumBlends, SingleSourceCopiesAndNoSelectionScalesTheInnerMean)
{
    std::mt19937 rng(62);
    const SourceSet one = randomSources(rng, 1, 37);
    std::vector<unsigned char> d(37), select(37, 0);
    std::vector<unsigned short> mask(37, 128);
    CVectormath::AdaptiveAverage(d.data(), one.ptrs.data(), 1, mask.data(), 37, select.data());
    // Mask 128 and an empty selection would darken the row if it were blended, so equality shows
    // that a single source is copied as it is.
    EXPECT_EQ(d, one.rows[0]);
    CVectormath::WeightAdjustAverage(d.data(), one.ptrs.data(), 1, mask.data(), 37, select.data(), 5);
    EXPECT_EQ(d, one.rows[0]);

    const SourceSet four = randomSources(rng, 4, 37);
    CVectormath::AdaptiveAverage(d.data(), four.ptrs.data(), 4, mask.data(), 37, select.data());
    for (int j = 0; j < 37; ++j) {
        // Mask 128 halves the sum of the two inner rows, which makes it their mean. The largest
        // product, 510 * 128 = 65280, still fits in 16 bits.
        const unsigned a = ((four.rows[1][j] + four.rows[2][j]) * 128u & 0xFFFF) >> 8;
        // Without selection the adaptive weight is 0, yet the mean is still scaled by 255 / 256:
        // 200 becomes 199.
        EXPECT_EQ(d[j], (a * 255) >> 8);
    }
    std::vector<unsigned char> untouched(4, 9);
    // With no sources the table may be null, and the output is set to 0. Despite the vector's
    // name, its nines must be gone.
    CVectormath::AdaptiveAverage(untouched.data(), nullptr, 0, mask.data(), 4, select.data());
    EXPECT_EQ(untouched, std::vector<unsigned char>(4, 0));
}

TEST(AddSaturate, SaturatesAndFlagsBothInputsAtALimit)
{
    std::mt19937 rng(63);
    for (int count = 0; count <= 30; ++count) {
        auto a = ref2::randomShorts(rng, static_cast<std::size_t>(count) + 1);
        auto b = ref2::randomShorts(rng, static_cast<std::size_t>(count) + 1);
        for (int i = 0; i < count; i += 3) {
            // The two bit tests run through all pairings of the limits: index 0 has low and high,
            // 6 high and high, 9 low and low, 12 high and low.
            a[i] = (i & 4) ? 32767 : -32768;
            b[i] = (i & 8) ? -32768 : 32767;
        }
        std::vector<short> d(static_cast<std::size_t>(count) + 1, 1);
        // One element on each side of the flags stays at -1 to show writes before or after the
        // range.
        std::vector<float> clipped(static_cast<std::size_t>(count) + 2, -1.0f);
        // One float past an aligned start: the flags need no alignment.
        CVectormath::AddSaturate(d.data(), clipped.data() + 1, a.data(), b.data(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(d[i], std::clamp(int(a[i]) + int(b[i]), -32768, 32767));
            // The flag depends on the inputs and not on the sum: 32767 and -32768 add up to -1 and
            // are flagged, while 30000 + 30000 saturates without a flag.
            const bool limits = (a[i] == 32767 || a[i] == -32768) && (b[i] == 32767 || b[i] == -32768);
            ASSERT_EQ(clipped[i + 1], limits ? 1023.0f : 0.0f);
        }
        ASSERT_EQ(clipped[0], -1.0f);
        ASSERT_EQ(clipped[count + 1], -1.0f);
    }
    short a = 32767, b = 32767, z = 0, d;
    float flag;
    CVectormath::AddSaturate(&d, &flag, &a, &b, 1);
    EXPECT_EQ(d, 32767);
    EXPECT_EQ(flag, 1023.0f);
    // One input at the limit is not enough for a flag, even though the sum equals the limit.
    CVectormath::AddSaturate(&d, &flag, &a, &z, 1);
    EXPECT_EQ(d, 32767);
    EXPECT_EQ(flag, 0.0f);
}
} // namespace
