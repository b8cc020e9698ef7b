/*
 * Tests pixel packing, float-to-byte conversion and array arithmetic against expected values built
 * one element at a time. Several kernels treat whole groups differently from the elements left
 * over, for example rounding in one and truncating in the other, so the tests model both parts and
 * run through consecutive counts. Many output buffers carry a marker after the last element to
 * show writes past the end. Float sums are rebuilt in the lane order of the kernels, because
 * another order can round differently.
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
constexpr float kPixNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPixInf = std::numeric_limits<float>::infinity();

// Tells whether element i lies in a whole group: with count 35 and group 16, elements 0 to 31 do,
// and 32 to 34 are left over. The division has to come first, as it drops the remainder.
bool pixelConversionTestInGroup(int i, int count, int group)
{
    return i < count / group * group;
}

TEST(PixelPacking, BytesAreBlueGreenRedAlphaInMemory)
{
    std::mt19937 rng(91);
    for (int count = 0; count <= 40; ++count) {
        const auto r = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        const auto g = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomBytes(rng, static_cast<std::size_t>(count));
        std::vector<unsigned char> px(4 * static_cast<std::size_t>(count) + 4, 0xAB);
        CVectormath::RGBToColour(px.data(), r.data(), g.data(), b.data(), count, 200);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(px[4 * i], b[i]);
            ASSERT_EQ(px[4 * i + 1], g[i]);
            ASSERT_EQ(px[4 * i + 2], r[i]);
            ASSERT_EQ(px[4 * i + 3], 200);
        }
        ASSERT_EQ(px[4 * count], 0xAB);

        std::vector<unsigned char> r2(static_cast<std::size_t>(count)), g2(r2), b2(r2), grey(r2);
        CVectormath::ColourToRGB(r2.data(), g2.data(), b2.data(), px.data(), count);
        EXPECT_EQ(r2, r);
        EXPECT_EQ(g2, g);
        EXPECT_EQ(b2, b);
        // The grey value is the blue byte, not a weighted mix of the colours, hence the comparison
        // with b. Pixels made by BWToColour have three equal colour bytes, so they convert back
        // without loss.
        CVectormath::ColourToBW(grey.data(), px.data(), count);
        EXPECT_EQ(grey, b);

        std::vector<unsigned char> bw(4 * static_cast<std::size_t>(count) + 4, 0xAB);
        CVectormath::BWToColour(bw.data(), r.data(), count, 255);
        for (int i = 0; i < count; ++i) {
            const unsigned char want[4] = {r[i], r[i], r[i], 255};
            ASSERT_TRUE(std::equal(want, want + 4, bw.begin() + 4 * i));
        }
        ASSERT_EQ(bw[4 * count], 0xAB);
    }
}

TEST(PixelPacking, Examples)
{
    const unsigned char grey = 128, red = 1, green = 2, blue = 3;
    unsigned char px[4];
    CVectormath::BWToColour(px, &grey, 1, 255);
    EXPECT_EQ(std::vector<unsigned char>(px, px + 4), (std::vector<unsigned char>{128, 128, 128, 255}));
    CVectormath::RGBToColour(px, &red, &green, &blue, 1, 255);
    EXPECT_EQ(std::vector<unsigned char>(px, px + 4), (std::vector<unsigned char>{3, 2, 1, 255}));
    // memcpy reads the four bytes without breaking alignment or aliasing rules. With the lowest
    // byte first, 3, 2, 1, 255 form 0xFF010203.
    std::uint32_t word;
    std::memcpy(&word, px, 4);
    EXPECT_EQ(word, 0xFF010203u); // ARGB read as a little-endian word
    unsigned char r, g, b;
    CVectormath::ColourToRGB(&r, &g, &b, px, 1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
}

std::vector<float> specialFloats(std::mt19937& rng, int count)
{
    auto v = ref2::randomFloats(rng, static_cast<std::size_t>(count), -400, 400);
    const float specials[] = {kPixNaN, kPixInf, -kPixInf, 2.5f, 3.5f, -2.5f, 2.7f, -32767.5f, -32767.4f, 70000.0f,
                              -70000.0f, 3e9f, -3e9f, 255.0f, 254.9f, -0.4f};
    // Even elements take the 16 special values in turn and odd ones stay random, so one cycle
    // spans 32 elements. Over counts 0 to 70 each special value occurs both in a group and left
    // over: a count of 15 leaves over the first eight, a count of 31 the other eight.
    for (int i = 0; i < count; i += 2)
        v[i] = specials[(i / 2) % 16];
    return v;
}

TEST(FloatToByte, ScaledRoundsInGroupsTruncatesLeftOversAndHandlesNonFinite)
{
    std::mt19937 rng(92);
    // The negative scale shows that the result comes from the absolute value: 2.5 becomes -7.5,
    // which a group rounds to -8 and stores as 8.
    for (float scale : {1.0f, 0.5f, -3.0f})
        for (int count = 0; count <= 70; ++count) {
            const auto src = specialFloats(rng, count);
            std::vector<unsigned char> d(static_cast<std::size_t>(count) + 1, 7);
            CVectormath::FloatToByte(d.data(), src.data(), scale, count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(d[i], ref2::floatToByteScaled(src[i] * scale, pixelConversionTestInGroup(i, count, 16)))
                    << scale << " " << count << " " << src[i];
            ASSERT_EQ(d[count], 7);
        }
}

TEST(FloatToByte, ScaledExamples)
{
    const float v[17] = {-3.0f, 300.0f, 0.4f, 2.5f, 2.7f, -32767.5f, kPixNaN, kPixInf, 0, 0, 0, 0, 0, 0, 0, 0, 2.7f};
    unsigned char d[17];
    CVectormath::FloatToByte(d, v, 1.0f, 17);
    EXPECT_EQ(d[0], 3);
    EXPECT_EQ(d[1], 255);
    EXPECT_EQ(d[2], 0);
    // A tie goes to the even neighbour, so 2.5 gives 2 and not 3.
    EXPECT_EQ(d[3], 2);
    EXPECT_EQ(d[4], 3);  // rounded in the group
    // -32767.5 rounds to -32768, which has no positive counterpart in 16 signed bits and stays
    // negative; clamped to a byte it becomes 0.
    EXPECT_EQ(d[5], 0);  // 16-bit absolute value wraps
    EXPECT_EQ(d[6], 0);  // NaN
    EXPECT_EQ(d[7], 255); // saturated
    EXPECT_EQ(d[16], 2); // truncated left over
}

TEST(FloatToByte, TableIndexAlwaysStaysInsideSixteenBits)
{
    std::vector<unsigned char> table(65536);
    // The 65536 entries cover any 16-bit index. The largest product, 65535 * 31 = 2031585, fits in
    // int, and the cast keeps the low eight bits of the shifted value.
    for (int i = 0; i < 65536; ++i)
        table[i] = static_cast<unsigned char>((i * 31) >> 8);
    std::mt19937 rng(93);
    for (int count = 0; count <= 70; ++count) {
        const auto src = specialFloats(rng, count);
        std::vector<unsigned char> d(static_cast<std::size_t>(count) + 1, 7);
        CVectormath::FloatToByte(d.data(), src.data(), table.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(d[i], table[ref2::tableIndex(src[i], pixelConversionTestInGroup(i, count, 16))]) << count << " " << src[i];
        ASSERT_EQ(d[count], 7);
    }
    // -1 taken as an unsigned 16-bit number is 65535, the last entry. The entries at 5 and 65535
    // are 0 and 255, so a mix-up would show.
    const float v[2] = {5.0f, -1.0f};
    unsigned char d[2];
    CVectormath::FloatToByte(d, v, table.data(), 2);
    EXPECT_EQ(d[0], table[5]);
    EXPECT_EQ(d[1], table[65535]);
}

TEST(VectorArithmetic, ElementWiseKernels)
{
    std::mt19937 rng(94);
    for (int count = 0; count <= 20; ++count) {
        const auto s = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        const auto a = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto b = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        std::vector<float> d(static_cast<std::size_t>(count) + 1, -9.0f);
        CVectormath::ShortToFloat(d.data(), s.data(), a.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ref2::sameFloat(d[i], float(s[i]) * a[i]));
        CVectormath::SumFloatArrays(d.data(), a.data(), b.data(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ref2::sameFloat(d[i], a[i] + b[i]));
        CVectormath::FScaleArray(d.data(), a.data(), 0.37f, count);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(ref2::sameFloat(d[i], a[i] * 0.37f));
        ASSERT_EQ(d[count], -9.0f);
    }
}

TEST(VectorArithmetic, NonFiniteValuesStayInTheirOwnElement)
{
    for (int k : {0, 5, 9}) { // in a group and left over
        std::vector<float> a(10, 2.0f), b(10, 3.0f), d(10);
        std::vector<short> s(10, 4);
        a[k] = kPixNaN;
        // The infinity sits one place after the NaN, wrapping from 9 to 0, because NaN plus
        // infinity is NaN and would hide it.
        b[(k + 1) % 10] = kPixInf;
        CVectormath::SumFloatArrays(d.data(), a.data(), b.data(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(std::isnan(d[i]), i == k) << i;
        EXPECT_TRUE(std::isinf(d[(k + 1) % 10]));
        CVectormath::FScaleArray(d.data(), a.data(), 0.5f, 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(std::isnan(d[i]), i == k) << i;
        CVectormath::ShortToFloat(d.data(), s.data(), b.data(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(std::isinf(d[i]), i == (k + 1) % 10) << i;
        // Sums and dot products behave the other way round: a NaN reaches the total wherever it
        // stands.
        EXPECT_TRUE(std::isnan(CVectormath::SumFloats(a.data(), 10)));
        EXPECT_TRUE(std::isnan(CVectormath::FDotProduct(a.data(), b.data(), 10)));
    }
}

TEST(VectorArithmetic, SumsAndDotProductsInLaneOrder)
{
    std::mt19937 rng(95);
    for (int count = 0; count <= 30; ++count) {
        const auto x = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto y = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        const auto w = ref2::randomFloats(rng, static_cast<std::size_t>(count));
        // Element i goes to lane i % 4, and the lanes are added at the end. For a count of 10,
        // elements 0 to 7 go into lanes while 8 and 9 are left over.
        const int whole = count / 4 * 4;
        ref2::Lanes sum, dot, lx, ly;
        for (int i = 0; i < whole; ++i) {
            sum.add(i % 4, x[i]);
            dot.add(i % 4, x[i] * y[i]);
            lx.add(i % 4, x[i] * w[i]);
            ly.add(i % 4, y[i] * w[i]);
        }
        float wantSum = sum.total(), wantDot = dot.total(), restX = 0, restY = 0;
        for (int i = whole; i < count; ++i) {
            wantSum += x[i];
            wantDot += x[i] * y[i];
            restX += x[i] * w[i];
            restY += y[i] * w[i];
        }
        // The form with two results adds the sum of its leftovers to lane 0 before the lanes are
        // totalled, whereas the single-result forms add leftovers one by one to the finished
        // total. Swapping the two schemes could change the last bits.
        lx.l[0] += restX;
        ly.l[0] += restY;
        ASSERT_TRUE(ref2::sameFloat(CVectormath::SumFloats(x.data(), count), wantSum));
        ASSERT_TRUE(ref2::sameFloat(CVectormath::FDotProduct(x.data(), y.data(), count), wantDot));
        float sx, sy;
        CVectormath::FDotProduct(&sx, &sy, x.data(), y.data(), w.data(), count);
        ASSERT_TRUE(ref2::sameFloat(sx, lx.total())) << count;
        ASSERT_TRUE(ref2::sameFloat(sy, ly.total())) << count;
    }
    EXPECT_EQ(CVectormath::SumFloats(nullptr, 0), 0.0f);
    EXPECT_EQ(CVectormath::FDotProduct(nullptr, nullptr, 0), 0.0f);
}

TEST(VectorArithmetic, Q15DotProductRoundsOncePerPairInGroups)
{
    std::mt19937 rng(96);
    for (int count = 0; count <= 30; ++count) {
        auto a = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        auto b = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        // -32768 squared is 2^30, and two of these make 2^31, which wraps to -2^31; shifted right
        // by 15, the pair gives -65536. Below a count of 8 the same values are left over and give
        // 32768 each.
        if (count >= 2)
            a[0] = a[1] = b[0] = b[1] = -32768; // the pair sum wraps in 32 bits
        const int whole = count / 8 * 8;
        ref2::Lanes lanes;
        for (int i = 0; i < whole; i += 2) {
            // The sum is formed in 64 bits and then cut to 32, because overflow in a signed 32-bit
            // addition is undefined.
            const auto pair = std::int32_t(std::uint32_t(std::int64_t(a[i]) * b[i] + std::int64_t(a[i + 1]) * b[i + 1]));
            lanes.add((i / 2) % 4, float(pair >> 15));
        }
        float want = lanes.total();
        for (int i = whole; i < count; ++i)
            want += float((a[i] * b[i]) >> 15);
        ASSERT_TRUE(ref2::sameFloat(CVectormath::DotProduct(a.data(), b.data(), count), want)) << count;
    }
    std::vector<short> ones(9, 1), half(9, 16384);
    EXPECT_EQ(CVectormath::DotProduct(ones.data(), half.data(), 8), 4.0f); // (16384 + 16384) >> 15 = 1 per pair
    EXPECT_EQ(CVectormath::DotProduct(ones.data(), half.data(), 2), 0.0f); // left over: 0 + 0
}

TEST(VectorArithmetic, MeansOfIntegers)
{
    const int ints[] = {256, 512};
    // The mean of 256 and 512 is 384, and SumProduct divides it by 256, the factor 0.00390625
    // below. SumProduct2 returns the plain mean.
    EXPECT_EQ(CVectormath::SumProduct(ints, 2), 1.5f);
    const short shorts[] = {1, 2, 3};
    EXPECT_EQ(CVectormath::SumProduct2(shorts, 3), 2.0f);
    // A count of zero has no special result: it ends as 0 / 0, which is NaN.
    EXPECT_TRUE(std::isnan(CVectormath::SumProduct(ints, 0)));
    EXPECT_TRUE(std::isnan(CVectormath::SumProduct2(shorts, 0)));

    std::mt19937 rng(97);
    for (int count = 1; count <= 30; ++count) {
        const auto v = ref2::randomVector<int>(rng, static_cast<std::size_t>(count), -2000000000, 2000000000);
        const auto s = ref2::randomShorts(rng, static_cast<std::size_t>(count));
        // Two values near two billion already exceed the signed 32-bit range, so the groups of
        // four are summed unsigned, which wraps by definition, and then read as signed. Leftovers
        // are added as floats and do not wrap.
        std::uint32_t wrapped = 0;
        for (int i = 0; i < count / 4 * 4; ++i)
            wrapped += std::uint32_t(v[i]);
        float sum = float(std::int32_t(wrapped));
        for (int i = count / 4 * 4; i < count; ++i)
            sum += float(v[i]);
        ASSERT_TRUE(ref2::sameFloat(CVectormath::SumProduct(v.data(), count), sum / float(count) * 0.00390625f));
        // No wrapping is needed here: at most 24 shorts fall into groups of eight, and 24 * 32768
        // = 786432 fits in 32 bits and is exact as a float.
        std::int32_t pairs = 0;
        for (int i = 0; i < count / 8 * 8; ++i)
            pairs += s[i];
        float sum2 = float(pairs);
        for (int i = count / 8 * 8; i < count; ++i)
            sum2 += float(s[i]);
        ASSERT_TRUE(ref2::sameFloat(CVectormath::SumProduct2(s.data(), count), sum2 / float(count)));
    }
}
} // namespace
