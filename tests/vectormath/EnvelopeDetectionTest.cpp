/*
 * Checks the envelope kernels of CVectormath, which filter and decimate two or three sample inputs
 * and write one magnitude per output. The fixed-point SIMD kernels are listed in kForms, and most
 * of their tests loop over that list: tapTable lays out the coefficients, makeFrame sizes the
 * rows, outputFor supplies a marked buffer, and the result is compared with refI::envelopeFixed or
 * a known value. The float kernels take plain coefficient arrays and are compared with
 * refI::envelopeFloat. The two families treat the end of an output row differently: the SIMD forms
 * clear it, the float forms leave it alone.
 */
#include "vectormath/CVectormath.h"
#include "KernelTestSupportI.h"
#include "ReferenceKernelsI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kernelsI;

namespace
{
using PlainFn = void (*)(const short*, const short*, float*, const short*, int, int, int, int, int, int);
using PiFn = void (*)(const short*, const short*, const short*, float*, const short*, int, int, int, int,
                      int, int);

// Pairs a kernel without the third input and its counterpart with it, plus the parameters both are
// built for. The tests use decimation, taps and overread to size tables and rows; the kernels
// themselves ignore the tap count and decimation passed to them.
struct SimdForm
{
    const char* name;
    PlainFn plain;
    PiFn pi;
    int decimation;
    int taps;
    int overread; // samples a row may be read past its last window
};

// The two short-signature names behave as the 12-tap decimation-4 forms.
void dec4Plain(const short* i, const short* q, float* o, const short* t, int l, int is, int os, int n,
               int, int)
{
    // The shorter signature has no tap count or decimation, so the last two arguments are dropped
    // here to fit PlainFn.
    CVectormath::EvelopDetectDec4(i, q, o, t, l, is, os, n);
}

void dec4Pi(const short* i, const short* q, const short* p, float* o, const short* t, int l, int is,
            int os, int n, int, int)
{
    CVectormath::EvelopDetectHarmDec4(i, q, p, o, t, l, is, os, n);
}

const SimdForm kForms[] = {
    {"SSE4", CVectormath::EnvelopDetectGenSSE4, CVectormath::EnvelopDetectGenSSE4PI, 4, 12, 0},
    {"SSED4F4", CVectormath::EnvelopDetectGenSSED4F4, CVectormath::EnvelopDetectGenSSED4F4PI, 4, 16, 4},
    {"SSED4F8", CVectormath::EnvelopDetectGenSSED4F8, CVectormath::EnvelopDetectGenSSED4F8PI, 4, 32, 4},
    {"SSED8F4", CVectormath::EnvelopDetectGenSSED8F4, CVectormath::EnvelopDetectGenSSED8F4PI, 8, 32, 0},
    {"Dec4/HarmDec4", dec4Plain, dec4Pi, 4, 12, 0},
};

// Q15 table in the layout a form expects: doubled quads at decimation 4,
// flat at decimation 8.
Buffer<short> tapTable(const std::vector<int>& taps, int decimation)
{
    if (decimation == 8)
        return Buffer<short>(taps.begin(), taps.end());
    Buffer<short> table;
    // Each group of four taps is stored twice in a row: taps 0..3, 0..3, 4..7, 4..7, so 12 taps
    // take 24 shorts. The tap count must be a multiple of four, since the inner loop reads a full
    // group without checking the end.
    for (std::size_t q = 0; q < taps.size(); q += 4)
        for (int copy = 0; copy < 2; ++copy)
            for (std::size_t t = q; t < q + 4; ++t)
                table.push_back(static_cast<short>(taps[t]));
    return table;
}

int roundUp8(int n)
{
    // 19 becomes 24, while 24 and 0 stay as they are.
    return (n + 7) / 8 * 8;
}

// A frame whose rows are exactly as long as one row's reads (plus the
// over-read a form is allowed), so ASan flags any read past it.
struct Frame
{
    refI::EnvelopeGeometry g;
    Buffer<short> i, q, p;
};

Frame makeFrame(Random& rnd, int lines, int outSamples, int decimation, int taps, int overread,
                int extraStride = 0)
{
    // The last window starts at (outSamples - 1) * decimation. For 19 outputs at decimation 4 with
    // 12 taps the row is 18 * 4 + 12 = 84 samples. With no outputs there is nothing to read, so
    // the formula is skipped.
    const int rowExtent = outSamples > 0 ? (outSamples - 1) * decimation + taps + overread : 0;
    // The output row is rounded up to a multiple of eight, which leaves room for the tail that the
    // SIMD forms clear.
    Frame f{{lines, rowExtent, roundUp8(outSamples) + extraStride, outSamples}, {}, {}, {}};
    const std::size_t n = std::size_t(lines) * rowExtent;
    f.i = rnd.shorts(n);
    f.q = rnd.shorts(n);
    f.p = rnd.shorts(n);
    return f;
}

// -7.5 cannot be an envelope, which is a magnitude, so an element still holding it was not
// written.
Buffer<float> outputFor(const refI::EnvelopeGeometry& g)
{
    return Buffer<float>(std::size_t(g.lines) * g.outStride, -7.5f);
}

// A limit of at most 32767 keeps the taps within a short, so the cast in tapTable loses nothing.
std::vector<int> randomTaps(Random& rnd, int count, int limit)
{
    std::vector<int> taps(count);
    for (int& t : taps)
        t = rnd.integer(-limit, limit);
    return taps;
}

TEST(EnvelopeDetection, SimdFormsMatchTheFixedPointFormulaOverManyLengths)
{
    Random rnd;
    for (const SimdForm& form : kForms) {
        // Outputs per vector step: 8 at decimation 4 and 4 at decimation 8. Lengths around this
        // value exercise whole steps as well as the one-at-a-time rest.
        const int step = form.decimation == 4 ? 8 : 4;
        for (int outSamples : lengthsAround(step)) {
            for (int limit : {2000, 32767}) { // the second lets the sums wrap
                SCOPED_TRACE(std::string(form.name) + " outSamples " + std::to_string(outSamples) +
                             " taps up to " + std::to_string(limit));
                const std::vector<int> taps = randomTaps(rnd, form.taps, limit);
                const Buffer<short> table = tapTable(taps, form.decimation);
                // The stride is eight floats longer than the rounded length, so the comparison
                // also covers how much of a longer tail is cleared.
                Frame f = makeFrame(rnd, 3, outSamples, form.decimation, form.taps, form.overread, 8);

                Buffer<float> expected = outputFor(f.g), actual = outputFor(f.g);
                // A null third input selects the plain envelope in the reference.
                refI::envelopeFixed(f.i.data(), f.q.data(), nullptr, expected.data(), taps, form.decimation, f.g);
                form.plain(f.i.data(), f.q.data(), actual.data(), table.data(), f.g.lines, f.g.inStride,
                           f.g.outStride, f.g.outSamples, form.taps, form.decimation);
                EXPECT_TRUE(sameBits(expected, actual));

                Buffer<float> expectedPi = outputFor(f.g), actualPi = outputFor(f.g);
                refI::envelopeFixed(f.i.data(), f.q.data(), f.p.data(), expectedPi.data(), taps,
                                    form.decimation, f.g);
                form.pi(f.i.data(), f.q.data(), f.p.data(), actualPi.data(), table.data(), f.g.lines,
                        f.g.inStride, f.g.outStride, f.g.outSamples, form.taps, form.decimation);
                EXPECT_TRUE(sameBits(expectedPi, actualPi));
            }
        }
    }
}

TEST(EnvelopeDetection, SimdFormsIgnoreTheirTapCountAndDecimationArguments)
{
    Random rnd;
    for (const SimdForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const Buffer<short> table = tapTable(randomTaps(rnd, form.taps, 3000), form.decimation);
        Frame f = makeFrame(rnd, 2, 21, form.decimation, form.taps, form.overread);
        Buffer<float> a = outputFor(f.g), b = outputFor(f.g);
        form.plain(f.i.data(), f.q.data(), a.data(), table.data(), 2, f.g.inStride, f.g.outStride, 21,
                   form.taps, form.decimation);
        // 3 taps at decimation 1 contradict both the table and the row size. Equal output shows
        // that the kernel uses the values built into it.
        form.plain(f.i.data(), f.q.data(), b.data(), table.data(), 2, f.g.inStride, f.g.outStride, 21, 3, 1);
        EXPECT_TRUE(sameBits(a, b));
    }
}

TEST(EnvelopeDetection, ZeroThirdInputGivesThePlainEnvelope)
{
    Random rnd;
    for (const SimdForm& form : kForms) {
        SCOPED_TRACE(form.name);
        const Buffer<short> table = tapTable(randomTaps(rnd, form.taps, 3000), form.decimation);
        Frame f = makeFrame(rnd, 2, 19, form.decimation, form.taps, form.overread);
        const Buffer<short> zeros(f.i.size(), 0);
        Buffer<float> plain = outputFor(f.g), pi = outputFor(f.g);
        // The zeros for tap count and decimation rely on those arguments being ignored, which the
        // preceding test checks.
        form.plain(f.i.data(), f.q.data(), plain.data(), table.data(), 2, f.g.inStride, f.g.outStride, 19, 0, 0);
        form.pi(f.i.data(), f.q.data(), zeros.data(), pi.data(), table.data(), 2, f.g.inStride, f.g.outStride,
                19, 0, 0);
        EXPECT_TRUE(sameBits(plain, pi));
    }
}

TEST(EnvelopeDetection, AllZeroInputGivesAllZeroEnvelope)
{
    Random rnd;
    for (const SimdForm& form : kForms) {
        const Buffer<short> table = tapTable(randomTaps(rnd, form.taps, 3000), form.decimation);
        Frame f = makeFrame(rnd, 2, 13, form.decimation, form.taps, form.overread);
        const Buffer<short> zeros(f.i.size(), 0);
        Buffer<float> out = outputFor(f.g);
        form.plain(zeros.data(), zeros.data(), out.data(), table.data(), 2, f.g.inStride, f.g.outStride, 13, 0, 0);
        // The loop includes the tail: 13 outputs in a stride of 16 leave three elements per row
        // that must be cleared too.
        for (float v : out)
            EXPECT_EQ(v, 0.0f) << form.name;
    }
}

TEST(EnvelopeDetection, FixedPointSumOfMinusOneGivesAnEnvelopeOfOne)
{
    // One sample of -1 against a raw tap value of 1: the sum -1 shifts to -1,
    // not 0, so the envelope is 1.0. Checked at output 0 (in a whole step) and
    // at the last output (the one-at-a-time path).
    for (const SimdForm& form : kForms) {
        SCOPED_TRACE(form.name);
        std::vector<int> taps(form.taps, 0);
        taps[0] = 1;
        const Buffer<short> table = tapTable(taps, form.decimation);
        // Nine outputs are one more than a multiple of both step sizes, 8 and 4, so the last one
        // falls outside the whole steps for each form.
        const int outSamples = 9;
        const int extent = (outSamples - 1) * form.decimation + form.taps + form.overread;
        Buffer<short> inI(extent, 0), inQ(extent, 0);
        inI[0] = -1;
        // This sample also lies inside some earlier windows, but under zero taps. It meets tap 0
        // in the last window alone.
        inQ[(outSamples - 1) * form.decimation] = -1;
        Buffer<float> out(16, -7.5f);
        form.plain(inI.data(), inQ.data(), out.data(), table.data(), 1, extent, 16, outSamples, 0, 0);
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[outSamples - 1], 1.0f);
        EXPECT_EQ(out[1], 0.0f);
    }
}

TEST(EnvelopeDetection, FullScaleSumsWrapInsteadOfSaturating)
{
    // 32 full-scale taps against full-scale samples: the true sum is about
    // -2^35, the kernels keep it modulo 2^32.
    std::vector<int> taps(32, 32767);
    const Buffer<short> table = tapTable(taps, 4);
    const int extent = 32 + 4;
    Buffer<short> inI(extent, -32768), inQ(extent, 0);
    Buffer<float> out(8, -7.5f);
    CVectormath::EnvelopDetectGenSSED4F8(inI.data(), inQ.data(), out.data(), table.data(), 1, extent, 8, 1, 0, 0);
    // 32 * -32768 * 32767 = -2^35 + 2^20. Modulo 2^32 that leaves 2^20 = 1048576, and the shift by
    // 15 gives 32. The 64-bit type holds the true sum before it is cut down.
    const std::uint32_t wrapped = static_cast<std::uint32_t>(std::int64_t(32) * -32768 * 32767);
    const float component = float(static_cast<std::int32_t>(wrapped) >> 15);
    EXPECT_EQ(out[0], std::fabs(component));
    // A sum clamped at -2^31 would shift to -65536, so the two behaviours are far apart.
    EXPECT_NE(out[0], 65536.0f); // what a saturated sum would give
}

TEST(EnvelopeDetection, OnlySimdFormsClearTheRowTail)
{
    Random rnd;
    const int outSamples = 19, outStride = 24, lines = 2;
    const std::vector<int> taps = randomTaps(rnd, 12, 3000);
    const Buffer<short> table = tapTable(taps, 4);
    // The same tap integers go to the float form unscaled. Only the five tail elements of each row
    // are checked, so the different envelope size has no effect.
    std::vector<float> floatTaps(taps.begin(), taps.end());
    Frame f = makeFrame(rnd, lines, outSamples, 4, 12, 0);
    Buffer<float> simd(lines * outStride, -7.5f), gen(lines * outStride, -7.5f);
    CVectormath::EnvelopDetectGenSSE4(f.i.data(), f.q.data(), simd.data(), table.data(), lines, f.g.inStride,
                                      outStride, outSamples, 12, 4);
    CVectormath::EnvelopDetectGen(f.i.data(), f.q.data(), gen.data(), floatTaps.data(), lines, f.g.inStride,
                                  outStride, outSamples, 12, 4);
    for (int L = 0; L < lines; ++L)
        for (int k = outSamples; k < outStride; ++k) {
            EXPECT_EQ(simd[L * outStride + k], 0.0f);
            EXPECT_EQ(gen[L * outStride + k], -7.5f);
        }
}

TEST(EnvelopeDetection, ZeroOutputSamplesClearTheStrideAndZeroLinesWriteNothing)
{
    // 64 shorts are enough for the largest table, 32 taps stored twice.
    const Buffer<short> table(64, 100);
    const Buffer<short> in(64, 5);
    for (const SimdForm& form : kForms) {
        Buffer<float> out(16, -7.5f);
        // With two lines, a stride of 8 and no outputs, all 16 elements are tail and become 0. No
        // input is needed, so the input stride can be 0.
        form.plain(in.data(), in.data(), out.data(), table.data(), 2, 0, 8, 0, 0, 0);
        for (float v : out)
            EXPECT_EQ(v, 0.0f) << form.name;
        Buffer<float> untouched(16, -7.5f);
        // Here the line count is 0 and the output stride is not, so even the clearing must not
        // run.
        form.plain(in.data(), in.data(), untouched.data(), table.data(), 0, 8, 8, 1, 0, 0);
        form.pi(in.data(), in.data(), in.data(), untouched.data(), table.data(), 0, 8, 8, 1, 0, 0);
        for (float v : untouched)
            EXPECT_EQ(v, -7.5f) << form.name;
    }
}

TEST(EnvelopeDetection, FloatFormsMatchTheFloatFormulaAndWriteOnlyTheirOutputs)
{
    Random rnd;
    // 37 and 70 outputs cover the vectorised form's blocks of 16 and 4 and
    // its one-at-a-time rest; the rows are exactly as long as the reads.
    for (int decimation : {1, 2, 3, 4, 8})
        for (int tapCount : {0, 1, 5, 12, 16, 33})
            for (int outSamples : {0, 1, 19, 37, 70}) {
                SCOPED_TRACE("decimation " + std::to_string(decimation) + " taps " + std::to_string(tapCount) +
                             " outSamples " + std::to_string(outSamples));
                const Buffer<float> taps = rnd.floats(tapCount, -0.7f, 0.7f);
                // No over-read is allowed for: the last row ends with its last window, whereas
                // some SIMD forms may read four samples further.
                const int extent = outSamples > 0 ? (outSamples - 1) * decimation + tapCount : 0;
                // Five spare elements per row must keep their -7.5, since these forms leave the
                // tail alone.
                const refI::EnvelopeGeometry g{3, extent, outSamples + 5, outSamples};
                Frame f{g, rnd.shorts(3 * extent), rnd.shorts(3 * extent), rnd.shorts(3 * extent)};
                Buffer<float> expected = outputFor(g), gen = outputFor(g), vec = outputFor(g);
                refI::envelopeFloat(f.i.data(), f.q.data(), nullptr, expected.data(), taps.data(), g, tapCount,
                                    decimation);
                CVectormath::EnvelopDetectGen(f.i.data(), f.q.data(), gen.data(), taps.data(), 3, extent,
                                              g.outStride, outSamples, tapCount, decimation);
                CVectormath::EnvelopDetectGenVec(f.i.data(), f.q.data(), vec.data(), taps.data(), 3, extent,
                                                 g.outStride, outSamples, tapCount, decimation);
                // Float sums depend on the order of the additions, so matching bits require the
                // kernels to combine the products as the reference does.
                EXPECT_TRUE(sameBits(expected, gen));
                EXPECT_TRUE(sameBits(expected, vec));
                Buffer<float> narrow = outputFor(g);
                // This form takes the third input as a pointer that may be null, so the same
                // function is called again below with f.p.
                CVectormath::EnvelopDetectGenVecSSE2(f.i.data(), f.q.data(), nullptr, narrow.data(), taps.data(), 3,
                                                     extent, g.outStride, outSamples, tapCount, decimation);
                EXPECT_TRUE(sameBits(expected, narrow));

                Buffer<float> expectedPi = outputFor(g), pi = outputFor(g), harm = outputFor(g), vecPi = outputFor(g);
                refI::envelopeFloat(f.i.data(), f.q.data(), f.p.data(), expectedPi.data(), taps.data(), g, tapCount,
                                    decimation);
                CVectormath::EnvelopDetectGenPI(f.i.data(), f.q.data(), f.p.data(), pi.data(), taps.data(), 3,
                                                extent, g.outStride, outSamples, tapCount, decimation);
                CVectormath::EvelopDetectHarmGen(f.i.data(), f.q.data(), f.p.data(), harm.data(), taps.data(), 3,
                                                 extent, g.outStride, outSamples, tapCount, decimation);
                CVectormath::EnvelopDetectGenVecPI(f.i.data(), f.q.data(), f.p.data(), vecPi.data(), taps.data(), 3,
                                                   extent, g.outStride, outSamples, tapCount, decimation);
                EXPECT_TRUE(sameBits(expectedPi, pi));
                EXPECT_TRUE(sameBits(expectedPi, harm));
                EXPECT_TRUE(sameBits(expectedPi, vecPi));
                Buffer<float> narrowPi = outputFor(g);
                CVectormath::EnvelopDetectGenVecSSE2(f.i.data(), f.q.data(), f.p.data(), narrowPi.data(), taps.data(),
                                                     3, extent, g.outStride, outSamples, tapCount, decimation);
                EXPECT_TRUE(sameBits(expectedPi, narrowPi));
                // An empty window sums to zero, and the outputs are still written, as 0.
                if (tapCount == 0) {
                    for (int k = 0; k < outSamples; ++k)
                        EXPECT_EQ(gen[k], 0.0f);
                }
            }
}

TEST(EnvelopeDetection, VectorisedFloatFormMatchesOnFullScaleAndSilentRows)
{
    // Extreme samples and taps (large sums, products that round) and all
    // zeros (signed zeros must come out as the reference's).
    for (int decimation : {1, 2, 4, 8})
        for (short level : {short(-32768), short(32767), short(0)}) {
            SCOPED_TRACE("decimation " + std::to_string(decimation) + " level " + std::to_string(level));
            const int tapCount = 16, outSamples = 40;
            const int extent = (outSamples - 1) * decimation + tapCount;
            const refI::EnvelopeGeometry g{2, extent, outSamples, outSamples};
            Buffer<float> taps(tapCount);
            // Signs alternate: 0.999, -0.989, 0.979 and so on. With silent input the negative taps
            // give products of -0.0, which a bit comparison tells apart from 0.0.
            for (int t = 0; t < tapCount; ++t)
                taps[t] = (t % 2 ? -1.0f : 1.0f) * (0.999f - 0.01f * t);
            // The division runs in int, so level -32768 gives q = 16384 without overflow, and
            // 32767 gives -16383.
            const Buffer<short> i(2 * extent, level), q(2 * extent, short(-level / 2));
            Buffer<float> gen = outputFor(g), vec = outputFor(g);
            // EnvelopDetectGen serves as the reference here; the test above compares it with
            // refI::envelopeFloat.
            CVectormath::EnvelopDetectGen(i.data(), q.data(), gen.data(), taps.data(), 2, extent, outSamples,
                                          outSamples, tapCount, decimation);
            CVectormath::EnvelopDetectGenVec(i.data(), q.data(), vec.data(), taps.data(), 2, extent, outSamples,
                                             outSamples, tapCount, decimation);
            EXPECT_TRUE(sameBits(gen, vec));
            Buffer<float> narrow = outputFor(g);
            CVectormath::EnvelopDetectGenVecSSE2(i.data(), q.data(), nullptr, narrow.data(), taps.data(), 2, extent,
                                                 outSamples, outSamples, tapCount, decimation);
            EXPECT_TRUE(sameBits(gen, narrow));
        }
}
} // namespace
