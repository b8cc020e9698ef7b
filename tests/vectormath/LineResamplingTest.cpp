/*
 * Compares the interpolation and half-band upsampling kernels of CVectormath with reference
 * kernels and hand-worked values, and checks transposed images against their source. The
 * comparison tests fill the output buffers of kernel and reference with the same marker, run both
 * on one input and demand equal buffers, so an element that one writes and the other leaves alone
 * is reported. Random input comes from a generator with a fixed default seed, which makes failures
 * repeatable.
 */
#include "vectormath/CVectormath.h"
#include "KernelTestSupportI.h"
#include "ReferenceKernelsI.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace kernelsI;

namespace
{
// ---- line interpolation ------------------------------------------------------------

template <typename T, typename Kernel, typename Reference>
void checkInterpolation(Random& rnd, int factor, int minLines, Kernel kernel, Reference reference)
{
    // A group is one 16-byte register, 16 bytes or 8 shorts. For shorts the lengths become 0, 1,
    // 7, 8, 9, 19 and 301, so both whole groups and leftovers occur.
    const int group = sizeof(T) == 1 ? 16 : 8;
    for (int samples : lengthsAround(group))
        for (int lines = minLines; lines <= 5; ++lines) {
            SCOPED_TRACE("samples " + std::to_string(samples) + " lines " + std::to_string(lines));
            const std::size_t n = std::size_t(lines) * samples;
            Buffer<T> src(n);
            if constexpr (sizeof(T) == 1)
                src = rnd.bytes(n);
            else
                src = rnd.shorts(n);
            Buffer<T> out(factor * n, T(7)), expected(factor * n, T(7));
            reference(expected.data(), src.data(), lines, samples);
            kernel(out.data(), src.data(), lines, samples);
            ASSERT_EQ(expected, out);
        }
}

TEST(LineInterpolation, AllFormsMatchTheWeightTableOverManyLengths)
{
    Random rnd;
    checkInterpolation<short>(rnd, 2, 1, CVectormath::Interpolate2, refI::interpolate2);
    checkInterpolation<short>(rnd, 4, 1, CVectormath::Interpolate4, refI::interpolate4);
    checkInterpolation<unsigned char>(rnd, 2, 1, CVectormath::Interpolate2_8bit, refI::interpolate2_8bit);
    // The 4x byte form starts at two lines here; TooFewLinesNeverWriteBeforeTheOutput pins its
    // one-line result.
    checkInterpolation<unsigned char>(rnd, 4, 2, CVectormath::Interpolate4_8bit, refI::interpolate4_8bit);
}

TEST(LineInterpolation, FinishingLines)
{
    {
        // The line in between is the mean rounded down, not towards zero: 0 and -3 give -2, while
        // 0 and 4 give 2. After the last source line the 2x form for shorts writes a line of
        // zeros.
        const Buffer<short> src = {0, 0, 4, -3};
        Buffer<short> out(8, 9);
        CVectormath::Interpolate2(out.data(), src.data(), 2, 2);
        EXPECT_EQ(out, (Buffer<short>{0, 0, 2, -2, 4, -3, 0, 0}));
    }
    {
        // Values between two lines move in quarters. Unlike the 2x form for shorts, this one
        // finishes by repeating the last source line.
        const Buffer<short> src = {0, 4};
        Buffer<short> out(8, 9);
        CVectormath::Interpolate4(out.data(), src.data(), 2, 1);
        EXPECT_EQ(out, (Buffer<short>{0, 1, 2, 3, 4, 4, 4, 4}));
    }
    {
        const Buffer<unsigned char> src = {1, 2};
        Buffer<unsigned char> out(4, 9);
        CVectormath::Interpolate2_8bit(out.data(), src.data(), 2, 1);
        EXPECT_EQ(out, (Buffer<unsigned char>{1, 1, 2, 2}));
    }
    {
        // The 4x byte form clears the output lines belonging to the last two source lines, so two
        // lines yield nothing but zeros. With three, the step from 40 to 80 gives 40, 50, 60, 70,
        // and the eight values for 80 and 120 are zero.
        const Buffer<unsigned char> two = {40, 80};
        Buffer<unsigned char> out(8, 9);
        CVectormath::Interpolate4_8bit(out.data(), two.data(), 2, 1);
        EXPECT_EQ(out, Buffer<unsigned char>(8, 0));
        const Buffer<unsigned char> three = {40, 80, 120};
        Buffer<unsigned char> out3(12, 9);
        CVectormath::Interpolate4_8bit(out3.data(), three.data(), 3, 1);
        EXPECT_EQ(out3, (Buffer<unsigned char>{40, 50, 60, 70, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(LineInterpolation, TooFewLinesNeverWriteBeforeTheOutput)
{
    // Exactly sized outputs: with 0 lines nothing is written, and with one
    // line the 8-bit 4x form clears only its own four lines.
    const Buffer<unsigned char> one = {200, 201};
    Buffer<unsigned char> out(8, 9);
    CVectormath::Interpolate4_8bit(out.data(), one.data(), 1, 2);
    EXPECT_EQ(out, Buffer<unsigned char>(8, 0));
    // A finishing step that counts back from the end of the output would, with no lines, start
    // before the buffer.
    Buffer<short> shorts(4, 9);
    const Buffer<short> src = {1, 2};
    CVectormath::Interpolate2(shorts.data(), src.data(), 0, 2);
    CVectormath::Interpolate4(shorts.data(), src.data(), 0, 2);
    EXPECT_EQ(shorts, Buffer<short>(4, 9));
    Buffer<unsigned char> none(2, 9);
    CVectormath::Interpolate2_8bit(none.data(), one.data(), 0, 2);
    CVectormath::Interpolate4_8bit(none.data(), one.data(), 0, 2);
    CVectormath::Interpolate_8bit(none.data(), one.data(), -1, 2, 0);
    EXPECT_EQ(none, Buffer<unsigned char>(2, 9));
}

TEST(LineInterpolation, DispatchByFactor)
{
    Random rnd;
    const int lines = 3, samples = 21;
    const Buffer<unsigned char> src = rnd.bytes(lines * samples);
    // Logs -2 and 0 stand for a plain copy, and 3 is treated like 2, not as a factor of eight. The
    // 21 samples make one group of 16 bytes and five left over.
    for (int factorLog2 : {-2, 0, 1, 2, 3}) {
        const int factor = factorLog2 <= 0 ? 1 : (factorLog2 == 1 ? 2 : 4);
        Buffer<unsigned char> out(factor * lines * samples, 7), expected(factor * lines * samples, 7);
        CVectormath::Interpolate_8bit(out.data(), src.data(), lines, samples, factorLog2);
        if (factor == 1)
            expected = src;
        else if (factor == 2)
            refI::interpolate2_8bit(expected.data(), src.data(), lines, samples);
        else
            refI::interpolate4_8bit(expected.data(), src.data(), lines, samples);
        EXPECT_EQ(expected, out) << "factorLog2 " << factorLog2;
    }
}

// ---- half-band upsampling -------------------------------------------------------------

// Alternating full-scale blocks: the 8-tap and 4-tap sums leave the 16-bit
// range, which tells saturated values from low 16 bits.
Buffer<short> extremeLine(int count)
{
    Buffer<short> v(count);
    for (int k = 0; k < count; ++k)
        v[k] = (k / 2) % 2 == 0 ? 32767 : -32768;
    return v;
}

TEST(Upsampling, MatchesTheHalfBandFormulasOverManyLengths)
{
    Random rnd;
    std::vector<int> counts = {0, 4, 5, 6, 8, 9, 10, 12, 15, 16, 17, 18, 19, 20, 27, 28, 29, 300, 1001};
    for (int count : counts)
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE("count " + std::to_string(count) + (kind ? " extreme" : " random"));
            const Buffer<short> src = kind ? extremeLine(count) : rnd.shorts(count);
            Buffer<short> out(2 * count, 5), expected(2 * count, 5);
            refI::upsample2(expected.data(), src.data(), count);
            CVectormath::Upsample2(out.data(), src.data(), count);
            EXPECT_EQ(expected, out) << "Upsample2";
            Buffer<short> fast(2 * count, 5), expectedFast(2 * count, 5);
            refI::upsample2Fast(expectedFast.data(), src.data(), count);
            CVectormath::Upsample2Fast(fast.data(), src.data(), count);
            EXPECT_EQ(expectedFast, fast) << "Upsample2Fast";
        }
}

TEST(Upsampling, GroupsSaturateWhereOneByOneValuesWrap)
{
    // With 40 samples the 8-tap range j = 3 to 35 holds 33 values, four groups of eight and one
    // left over. Another count would move j = 35 into a group or out of the range, and the last
    // expectation would no longer fit.
    const int count = 40;
    const Buffer<short> src = extremeLine(count);
    Buffer<short> out(2 * count);
    CVectormath::Upsample2(out.data(), src.data(), count);
    // j = 4: s[4], s[5] = 32767; s[3], s[6] = -32768; ... far above 32767.
    const int m4 = refI::halfBand8(src.data(), count, 4);
    ASSERT_GT(m4, 32767);
    EXPECT_EQ(out[2 * 4 + 1], 32767); // inside a group of eight
    const int mLast = refI::halfBand8(src.data(), count, 35); // after the last group: j = 35 <= count - 5
    EXPECT_EQ(out[2 * 35 + 1], refI::low16(mLast));
}

TEST(Upsampling, ConstantLinesAndTheirEdges)
{
    const int count = 30;
    const Buffer<short> k1024(count, 1024), k16(count, 16);
    Buffer<short> out(2 * count), fast(2 * count);
    CVectormath::Upsample2(out.data(), k1024.data(), count);
    CVectormath::Upsample2Fast(fast.data(), k16.data(), count);
    for (int j = 0; j < count; ++j) {
        EXPECT_EQ(out[2 * j], 1024);
        EXPECT_EQ(fast[2 * j], 16);
    }
    // These ranges, j = 3 to 25 and j = 1 to 27 here, are where all eight or all four taps lie
    // inside the line. Nearer the ends the result need not equal the constant, so those positions
    // are skipped.
    for (int j = 3; j <= count - 5; ++j)
        EXPECT_EQ(out[2 * j + 1], 1024) << j;
    for (int j = 1; j <= count - 3; ++j)
        EXPECT_EQ(fast[2 * j + 1], 16) << j;
    // The last odd output has no right neighbour and comes out as half the sample: 1024 / 2 and 16
    // / 2.
    EXPECT_EQ(out[2 * (count - 1) + 1], 512);
    EXPECT_EQ(fast[2 * (count - 1) + 1], 8);

    // Lines of 8 samples for the full form and 4 for the fast one are too short, and then not even
    // the copies at even positions are written.
    Buffer<short> untouched(16, 3), untouchedFast(8, 3);
    CVectormath::Upsample2(untouched.data(), k1024.data(), 8);
    CVectormath::Upsample2Fast(untouchedFast.data(), k16.data(), 4);
    EXPECT_EQ(untouched, Buffer<short>(16, 3));
    EXPECT_EQ(untouchedFast, Buffer<short>(8, 3));
}

// ---- transposition ----------------------------------------------------------------------

constexpr int kWorkPitch = 1024;
// The pitch stays the same whatever the image size. Source rows become destination columns, so
// there is room for at most 512 rows.
constexpr int kDstPitch = 512;

int roundUp16(int n)
{
    return (n + 15) / 16 * 16;
}

void checkTranspose(Random& rnd, int rows, int cols)
{
    Buffer<unsigned char> src = rnd.bytes(std::size_t(rows) * cols);
    Buffer<unsigned char> work(std::size_t(roundUp16(rows)) * kWorkPitch, 0);
    Buffer<unsigned char> dst(std::size_t(roundUp16(cols)) * kDstPitch, 0xEE);
    CVectormath::TransposeImage(src.data(), cols, rows, work.data(), dst.data());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ASSERT_EQ(dst[std::size_t(c) * kDstPitch + r], src[std::size_t(r) * cols + c])
                << "row " << r << " col " << c;
    // Nothing beyond the last block row is touched.
    if (roundUp16(rows) >= kDstPitch)
        return;
    // Padding may overwrite bytes from rows up to the rounded width, so the check looks at the
    // first byte after it: byte 32 for 17 rows. At 512 rows that byte would belong to the next
    // line or lie past the buffer, hence the early return.
    for (int c = 0; c < cols; ++c)
        ASSERT_EQ(dst[std::size_t(c) * kDstPitch + roundUp16(rows)], 0xEE) << c;
}

TEST(TransposeImage, TransposesWholeAndPartialBlocks)
{
    Random rnd;
    for (auto [rows, cols] : {std::pair{16, 16}, std::pair{1, 20}, std::pair{17, 33}, std::pair{40, 7},
                              std::pair{512, 48}, std::pair{32, 1024}})
        checkTranspose(rnd, rows, cols);
}

TEST(TransposeImage, SixteenBySixteenFillsTheFirstBytesOfSixteenRows)
{
    Buffer<unsigned char> src(256);
    for (int i = 0; i < 256; ++i)
        src[i] = static_cast<unsigned char>(i);
    Buffer<unsigned char> work(16 * kWorkPitch), dst(16 * kDstPitch, 0xEE);
    CVectormath::TransposeImage(src.data(), 16, 16, work.data(), dst.data());
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(dst[c * kDstPitch + r], r * 16 + c);
    EXPECT_EQ(dst[16], 0xEE);
}

TEST(TransposeImage, ImagesBeyondTheFixedPitchesAreRefused)
{
    // This is one column more than kWorkPitch. The destination has 16 rows, not the 1025 that the
    // transposed image would need, so the kernel has to refuse before its first write to either
    // buffer.
    Buffer<unsigned char> src(2 * 1025, 1);
    Buffer<unsigned char> work(16 * kWorkPitch, 0), dst(16 * kDstPitch, 0xEE);
    CVectormath::TransposeImage(src.data(), 1025, 1, work.data(), dst.data());
    EXPECT_EQ(dst, Buffer<unsigned char>(16 * kDstPitch, 0xEE));
    EXPECT_EQ(work, Buffer<unsigned char>(16 * kWorkPitch, 0));
}
} // namespace
