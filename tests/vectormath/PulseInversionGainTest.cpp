/*
 * Checks the pulse-inversion blending, pair-sum interpolation and gain kernels of CVectormath in
 * two ways. The sweeping tests build random input, run the scalar reference from refI and the
 * kernel on the same data, and compare the full output buffers. Both buffers start with the same
 * filler value, so a kernel that writes a position the reference leaves alone also fails. The
 * remaining cases use hand-computed inputs that pin down saturation, rounding and the split
 * between whole SIMD groups and leftover samples.
 */
#include "vectormath/CVectormath.h"
#include "KernelTestSupportI.h"
#include "ReferenceKernelsI.h"

#include <gtest/gtest.h>

#include <string>

using namespace kernelsI;

namespace
{
// Random RF with a share of samples at the 16-bit limits, so clip marks and
// saturation occur.
Buffer<short> rfWithLimits(Random& rnd, std::size_t n)
{
    Buffer<short> v = rnd.shorts(n);
    for (auto& x : v) {
        const int r = rnd.integer(0, 5);
        if (r == 0)
            x = 32767;
        else if (r == 1)
            x = -32768;
    }
    return v;
}

// ---- BlendTwoRF2D ----------------------------------------------------------------

TEST(BlendTwoRF2D, MatchesTheFadeFormulaOverManyGeometries)
{
    Random rnd;
    struct Fade
    {
        int start, end, percent;
    };
    // Fade edges are rounded down to groups of eight, so this list covers 0..0 and 8..15, whose
    // ramps are empty; 40..400, whose ramp runs past short lines; and -5..20, whose start rounds
    // to -8, so the ramp is already under way at position 0.
    for (int samples : lengthsAround(8))
        for (Fade f : {Fade{0, 0, 50}, Fade{3, 60, 100}, Fade{17, 44, 37}, Fade{8, 15, 80}, Fade{0, 300, 0},
                       Fade{40, 400, 63}, Fade{-5, 20, 90}}) {
            SCOPED_TRACE("samples " + std::to_string(samples) + " fade " + std::to_string(f.start) + ".." +
                         std::to_string(f.end) + " " + std::to_string(f.percent) + "%");
            const int pairs = 3;
            const std::size_t n = std::size_t(pairs) * samples;
            const Buffer<short> in = rfWithLimits(rnd, 2 * n);
            // The filler 11 must survive in the samples after the last whole group of eight,
            // because the reference does not write them.
            Buffer<short> out(n, 11), marks(n, 11), expOut(n, 11), expMarks(n, 11);
            refI::blendTwoRF2D(in.data(), expOut.data(), expMarks.data(), pairs, samples, f.start, f.end, f.percent);
            CVectormath::BlendTwoRF2D(in.data(), out.data(), marks.data(), pairs, samples, f.start, f.end, f.percent);
            EXPECT_EQ(expOut, out);
            EXPECT_EQ(expMarks, marks);
        }
}

TEST(BlendTwoRF2D, FadesFromPairSumToFirstLine)
{
    // a = 1000, b = -1000; fade from 16 to 48 (L = 32), percent 0, 50, 100.
    const int samples = 64;
    Buffer<short> in(2 * samples);
    for (int k = 0; k < samples; ++k) {
        in[k] = 1000;
        in[samples + k] = -1000;
    }
    // At position 32 the ramp is half done: percent 50 gives b a weight of 0.75, so 1000 - 750 =
    // 250, and percent 100 gives 0.5, so 1000 - 500 = 500.
    for (int percent : {0, 50, 100}) {
        Buffer<short> out(samples), marks(samples);
        CVectormath::BlendTwoRF2D(in.data(), out.data(), marks.data(), 1, samples, 16, 48, percent);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[15], 0);
        // weight of b: 1 - t * percent / 3200 at t = position - 16
        EXPECT_EQ(out[32], percent == 0 ? 0 : (percent == 50 ? 250 : 500));
        EXPECT_EQ(out[48], percent == 0 ? 0 : (percent == 50 ? 500 : 1000));
        // Past the ramp the weight of b stays at its end value up to the end of the line.
        EXPECT_EQ(out[63], out[48]);
        // Neither 1000 nor -1000 is a 16-bit limit, so no sample is marked.
        EXPECT_EQ(marks, Buffer<short>(samples, 0));
    }
}

TEST(BlendTwoRF2D, ClipMarksAndUnwrittenLeftovers)
{
    const int samples = 20;
    Buffer<short> in(2 * samples, 0);
    in[0] = 32767;
    in[samples + 0] = 32767; // both at a limit: 1023, and the sum saturates
    in[1] = 32767;
    in[samples + 1] = 32766; // only one: 0
    in[2] = -32768;
    in[samples + 2] = 32767; // mixed limits: 1023
    in[17] = 32767;
    in[samples + 17] = 32767; // leftover position: not written
    Buffer<short> out(samples, -9), marks(samples, -9);
    // The fade starts in group 12, beyond this line of 20 samples, so the 16 written samples are
    // plain saturated sums.
    CVectormath::BlendTwoRF2D(in.data(), out.data(), marks.data(), 1, samples, 100, 200, 100);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(marks[0], 1023);
    EXPECT_EQ(marks[1], 0);
    EXPECT_EQ(marks[2], 1023);
    for (int k = 16; k < samples; ++k) {
        EXPECT_EQ(out[k], -9);
        EXPECT_EQ(marks[k], -9);
    }
}

// ---- InterpRFHarm2 / InterpRFHarm4 ----------------------------------------------------

template <int Factor>
void checkInterpRFHarm(Random& rnd, int count, int samples)
{
    const int pairs = count / 2;
    // Each pair is interpolated towards the next one, so the last pair reads two lines beyond its
    // own. With count 0 or 1 there is no pair and the buffers are empty.
    const std::size_t inLines = pairs > 0 ? 2 * pairs + 2 : 0;
    const Buffer<short> in = rfWithLimits(rnd, inLines * samples);
    const std::size_t n = std::size_t(Factor) * pairs * samples;
    // With factor 2 only the first output line of a pair receives marks, so the filler 3 must
    // survive in the second one.
    Buffer<short> out(n, 3), marks(n, 3), expOut(n, 3), expMarks(n, 3);
    refI::interpRFHarm<Factor>(expOut.data(), in.data(), expMarks.data(), count, samples);
    if (Factor == 2)
        CVectormath::InterpRFHarm2(out.data(), in.data(), marks.data(), count, samples);
    else
        CVectormath::InterpRFHarm4(out.data(), in.data(), marks.data(), count, samples);
    EXPECT_EQ(expOut, out);
    EXPECT_EQ(expMarks, marks);
}

TEST(InterpRFHarm, MatchesThePairSumFormulasOverManyLengths)
{
    Random rnd;
    for (int samples : lengthsAround(8))
        for (int count : {0, 1, 2, 3, 6}) {
            SCOPED_TRACE("samples " + std::to_string(samples) + " count " + std::to_string(count));
            checkInterpRFHarm<2>(rnd, count, samples);
            checkInterpRFHarm<4>(rnd, count, samples);
        }
}

// Two pairs (plus the following pair) whose sums are s0 and s1 at every position.
Buffer<short> pairSums(int s0, int s1, int samples)
{
    Buffer<short> in;
    for (int v : {s0, 0, s1, 0, 0, 0})
        in.insert(in.end(), std::size_t(samples), static_cast<short>(v));
    return in;
}

TEST(InterpRFHarm, Examples)
{
    const int samples = 11; // one group and three leftover positions
    {
        const Buffer<short> in = pairSums(100, 300, samples);
        // Count 2 is a single pair, so only the first half of these buffers is written.
        Buffer<short> two(4 * samples), four(8 * samples), marks(8 * samples);
        CVectormath::InterpRFHarm2(two.data(), in.data(), marks.data(), 2, samples);
        CVectormath::InterpRFHarm4(four.data(), in.data(), marks.data(), 2, samples);
        // Position 0 lies in the group of eight and position 10 in the leftovers; both must give
        // the same values.
        for (int k : {0, 10}) {
            EXPECT_EQ(two[k], 100);
            EXPECT_EQ(two[samples + k], 200);
            // The quarter lines come from (3 * 100 + 300) >> 2 = 150 and (100 + 3 * 300) >> 2 =
            // 250.
            for (int line = 0; line < 4; ++line)
                EXPECT_EQ(four[line * samples + k], 100 + 50 * line);
        }
    }
    {
        const Buffer<short> in = pairSums(-101, 0, samples);
        Buffer<short> four(8 * samples), marks(8 * samples);
        CVectormath::InterpRFHarm4(four.data(), in.data(), marks.data(), 2, samples);
        for (int k : {0, 10}) {
            // The shifts round towards minus infinity: -303 >> 2 is -76, -101 >> 1 is -51 and -101
            // >> 2 is -26.
            const int expected[] = {-101, -76, -51, -26};
            for (int line = 0; line < 4; ++line)
                EXPECT_EQ(four[line * samples + k], expected[line]);
        }
    }
    {
        // Both lines of the first pair hold 20000; their sum 40000 saturates to 32767 before any
        // interpolation.
        Buffer<short> in(6 * samples, 0);
        for (int k = 0; k < 2 * samples; ++k)
            in[k] = 20000;
        Buffer<short> two(4 * samples);
        Buffer<short> marks(4 * samples);
        CVectormath::InterpRFHarm2(two.data(), in.data(), marks.data(), 2, samples);
        EXPECT_EQ(two[0], 32767);
        EXPECT_EQ(two[10], 32767);
    }
}

// ---- ApplyGain ---------------------------------------------------------------------

TEST(ApplyGain, GroupsRoundToEvenAndLeftoversTruncate)
{
    Random rnd;
    for (int count : lengthsAround(4)) {
        SCOPED_TRACE("count " + std::to_string(count));
        Buffer<float> values = rnd.floats(count, -5000.0f, 5000.0f);
        const Buffer<float> gains = rnd.floats(count, 0.0f, 4.0f);
        for (int i = 0; i < count; i += 3)
            values[i] = float(int(values[i])) + 0.5f; // ties
        Buffer<int> out(count, 1), expected(count, 1);
        refI::applyGain(values.data(), gains.data(), expected.data(), count);
        CVectormath::ApplyGain(values.data(), gains.data(), out.data(), count);
        EXPECT_EQ(expected, out);
    }
    const Buffer<float> half(5, 2.5f), negative(5, -2.7f), one(5, 1.0f);
    // Five elements make one group of four and one leftover. 2.5 gives 2 either way, since the
    // group rounds ties to even and the leftover truncates; -2.7 and 3.5 tell the two rules apart.
    Buffer<int> out(5);
    CVectormath::ApplyGain(half.data(), one.data(), out.data(), 5);
    EXPECT_EQ(out, (Buffer<int>{2, 2, 2, 2, 2}));
    CVectormath::ApplyGain(negative.data(), one.data(), out.data(), 5);
    EXPECT_EQ(out, (Buffer<int>{-3, -3, -3, -3, -2}));
    const Buffer<float> odd = {3.5f, 3.5f, 3.5f, 3.5f, 3.5f};
    CVectormath::ApplyGain(odd.data(), one.data(), out.data(), 5);
    EXPECT_EQ(out, (Buffer<int>{4, 4, 4, 4, 3}));
}
} // namespace
