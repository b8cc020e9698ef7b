#include "vectormath/CVectormath.h"
#include "KernelTestSupportI.h"
#include "ReferenceKernelsI.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace kernelsI;

namespace
{
// The two float forms scale differently. With 1 / 32767 a cosine of 32767 returns the sample
// unchanged, while 1 / 32768 is a power of two, so -32768 * -32768 gives 32768 exactly.
constexpr float kInv32767 = 1.0f / 32767.0f;
constexpr float kInv32768 = 1.0f / 32768.0f;

TEST(Demodulation, FloatFormsMatchTheFormulaOverManyCounts)
{
    Random rnd;
    for (int count : lengthsAround(8)) {
        SCOPED_TRACE("count " + std::to_string(count));
        const Buffer<short> rf = rnd.shorts(count), s = rnd.shorts(count), c = rnd.shorts(count);
        for (auto [fn, scale] : {std::pair{&CVectormath::Demodulate, kInv32767},
                                 std::pair{&CVectormath::DemodulateColor, kInv32768}}) {
            Buffer<float> outI(count, -1.0f), outQ(count, -1.0f), expI(count, -1.0f), expQ(count, -1.0f);
            // the table given third (cosine) feeds the first output (I)
            refI::demodulateFloat(rf.data(), c.data(), s.data(), expI.data(), expQ.data(), count, scale);
            fn(rf.data(), s.data(), c.data(), outI.data(), outQ.data(), count);
            EXPECT_TRUE(sameBits(expI, outI));
            EXPECT_TRUE(sameBits(expQ, outQ));
        }
    }
}

TEST(Demodulation, FloatFormsExamples)
{
    // Positions 0 (whole group) and 12 (leftover) of a 13-sample run.
    Buffer<short> rf(13, 0), s(13, 0), c(13, 0);
    for (int i : {0, 12}) {
        rf[i] = 1000;
        c[i] = 32767;
    }
    rf[1] = 32767;
    c[1] = 32767;
    rf[2] = -32768;
    c[2] = -32768;
    rf[11] = -32768;
    c[11] = -32768;
    Buffer<float> outI(13), outQ(13), colI(13), colQ(13);
    CVectormath::Demodulate(rf.data(), s.data(), c.data(), outI.data(), outQ.data(), 13);
    CVectormath::DemodulateColor(rf.data(), s.data(), c.data(), colI.data(), colQ.data(), 13);
    EXPECT_EQ(outI[0], 1000.0f);
    EXPECT_EQ(outI[12], 1000.0f);
    EXPECT_EQ(outQ[0], 0.0f);
    EXPECT_EQ(outI[1], 32767.0f);
    // (-32768)^2 is 2^30, and 2^30 / 32767 rounds to 32769 in float, so the output goes beyond the
    // short range and is not clamped.
    EXPECT_EQ(outI[2], 32769.0f);
    EXPECT_EQ(outI[11], 32769.0f);
    EXPECT_EQ(colI[2], 32768.0f);
    EXPECT_EQ(colI[11], 32768.0f);
}

TEST(Demodulation, ColorNewShiftsExactProductsBySeven)
{
    Random rnd;
    for (int count : lengthsAround(8)) {
        SCOPED_TRACE("count " + std::to_string(count));
        Buffer<short> rf = rnd.shorts(count), c = rnd.shorts(count), s = rnd.shorts(count);
        // The extremes need separate first and last samples: at count 1 the second write to rf
        // would replace the first, and at count 0 there is no element to write.
        if (count > 1) {
            rf[0] = 32767;
            c[0] = 32767;
            rf[count - 1] = -32768;
            s[count - 1] = -32768;
        }
        Buffer<int> outI(count, 7), outQ(count, 7);
        // Here the cosine table comes before the sine table, the reverse of Demodulate and
        // DemodulateColor.
        CVectormath::DemodulateColorNew(rf.data(), c.data(), s.data(), outI.data(), outQ.data(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(outI[i], refI::mix7(rf[i], c[i])) << i;
            ASSERT_EQ(outQ[i], refI::mix7(rf[i], s[i])) << i;
        }
        if (count > 1) {
            // 32767 * 32767 = 1073676289, and shifting right by 7 drops the remainder 1 to give
            // 8388096. The other extreme, 2^30, shifts to 8388608 exactly.
            EXPECT_EQ(outI[0], 8388096);
            EXPECT_EQ(outQ[count - 1], 8388608);
        }
    }
}

TEST(Demodulation, NewMixesWholeGroupsAndZeroesLeftoversOfEveryLine)
{
    Random rnd;
    for (int samples : lengthsAround(8))
        for (int lines : {1, 3}) {
            SCOPED_TRACE("samples " + std::to_string(samples) + " lines " + std::to_string(lines));
            const std::size_t n = std::size_t(lines) * samples;
            // The tables cover one line of samples while rf covers all lines, so the table index
            // restarts on each line.
            const Buffer<short> rf = rnd.shorts(n), s = rnd.shorts(samples), c = rnd.shorts(samples);
            Buffer<short> q(n, 99), i(n, 99), expQ(n, 99), expI(n, 99);
            refI::demodulateNew(rf.data(), expQ.data(), expI.data(), s.data(), c.data(), lines, samples);
            CVectormath::DemodulateNew(rf.data(), q.data(), i.data(), s.data(), c.data(), lines, samples);
            EXPECT_EQ(expQ, q);
            EXPECT_EQ(expI, i);
        }
}

TEST(Demodulation, NewExamples)
{
    // Line of 12: (-32768)^2 saturates to 32767, 1 * -1 gives -1 (not 0),
    // positions 8..11 are 0; the table row restarts on the second line.
    const int samples = 12;
    Buffer<short> rf(2 * samples, 0), s(samples, 0), c(samples, 0);
    for (int line = 0; line < 2; ++line) {
        rf[line * samples + 0] = -32768;
        rf[line * samples + 1] = 1;
        // 20000 * 32767 would give a clearly nonzero output, so a 0 at position 9 shows that
        // left-overs are not mixed.
        rf[line * samples + 9] = 20000;
    }
    s[0] = -32768;
    s[1] = -1;
    s[9] = 32767;
    c[0] = 16384;
    Buffer<short> q(2 * samples, 5), i(2 * samples, 5);
    CVectormath::DemodulateNew(rf.data(), q.data(), i.data(), s.data(), c.data(), 2, samples);
    for (int line = 0; line < 2; ++line) {
        EXPECT_EQ(q[line * samples + 0], 32767);
        EXPECT_EQ(q[line * samples + 1], -1);
        EXPECT_EQ(i[line * samples + 0], -16384);
        for (int k = 8; k < samples; ++k) {
            EXPECT_EQ(q[line * samples + k], 0);
            EXPECT_EQ(i[line * samples + k], 0);
        }
    }
    // Seven samples: nothing but zeros.
    Buffer<short> q7(14, 5), i7(14, 5);
    // Each line is shorter than one group of eight, so even positions 0 and 1, which gave nonzero
    // products above, come out as 0.
    CVectormath::DemodulateNew(rf.data(), q7.data(), i7.data(), s.data(), c.data(), 2, 7);
    EXPECT_EQ(q7, Buffer<short>(14, 0));
    EXPECT_EQ(i7, Buffer<short>(14, 0));
}

TEST(Demodulation, HarmInterpWritesWholeGroupsOfAllButTheLastLine)
{
    Random rnd;
    for (int samples : lengthsAround(8))
        for (int lines : {0, 1, 2, 3}) {
            SCOPED_TRACE("samples " + std::to_string(samples) + " lines " + std::to_string(lines));
            const std::size_t n = std::size_t(lines) * samples;
            const Buffer<short> rf = rnd.shorts(n);
            Buffer<short> tables[4] = {rnd.shorts(samples), rnd.shorts(samples), rnd.shorts(samples),
                                       rnd.shorts(samples)};
            Buffer<short> outs[4] = {Buffer<short>(n, 77), Buffer<short>(n, 77), Buffer<short>(n, 77),
                                     Buffer<short>(n, 77)};
            // Output x pairs with table x, though the argument list puts two tables before the
            // outputs and two after them.
            CVectormath::DemodulateHarmInterp(rf.data(), tables[0].data(), tables[1].data(), outs[0].data(),
                                              outs[1].data(), outs[2].data(), outs[3].data(), tables[2].data(),
                                              tables[3].data(), lines, samples);
            const int whole = samples / 8 * 8;
            for (int x = 0; x < 4; ++x)
                for (int line = 0; line < lines; ++line)
                    for (int k = 0; k < samples; ++k) {
                        const std::size_t at = std::size_t(line) * samples + k;
                        const bool written = line < lines - 1 && k < whole;
                        ASSERT_EQ(outs[x][at], written ? refI::mixQ15(rf[at], tables[x][k]) : 77)
                            << "output " << x << " line " << line << " sample " << k;
                    }
        }
}
} // namespace
