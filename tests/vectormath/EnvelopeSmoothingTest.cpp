/*
 * Checks the envelope sums and the five-tap envelope smoothing of CVectormath, partly against the
 * refI reference functions on random data and partly against values worked out by hand. The sum
 * tests compare floats exactly, because the order of addition is part of the contract. The line
 * form is then checked against the single-window form, so it rests on the earlier tests. The
 * smoothing tests share Image and checkFilters, and pick sizes that fill 16-column blocks, miss
 * them or leave columns over.
 */
#include "vectormath/CVectormath.h"
#include "KernelTestSupportI.h"
#include "ReferenceKernelsI.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

using namespace kernelsI;

namespace
{
// ---- Envelope / EnvelopeSum -------------------------------------------------------

TEST(EnvelopeSum, MatchesTheLaneOrderFormulaOverManyCounts)
{
    Random rnd;
    for (int count : lengthsAround(4)) {
        SCOPED_TRACE("count " + std::to_string(count));
        // Values of very different sizes make the order of summation visible.
        const Buffer<float> i = rnd.floats(count, -3000.0f, 3000.0f);
        const Buffer<float> q = rnd.floats(count, -0.01f, 0.01f);
        const Buffer<float> p = rnd.floats(count, -1e6f, 1e6f);
        const Buffer<float> w = rnd.floats(count, -1.0f, 1.0f);
        const float e = CVectormath::Envelope(i.data(), q.data(), w.data(), count);
        const float s = CVectormath::EnvelopeSum(i.data(), q.data(), p.data(), w.data(), count);
        // Equality is exact on purpose: a tolerance would hide a changed order of addition, which
        // alters just the last bits.
        EXPECT_EQ(refI::envelope(i.data(), q.data(), w.data(), count), e);
        EXPECT_EQ(refI::envelopeSum(i.data(), q.data(), p.data(), w.data(), count), s);
    }
}

TEST(EnvelopeSum, ZeroCountGivesZero)
{
    // One float can stand in for all inputs because a zero count takes no products. If one were
    // taken, 1 * 1 in both sums would give the square root of 2 instead of 0.
    const float x = 1.0f;
    EXPECT_EQ(CVectormath::Envelope(&x, &x, &x, 0), 0.0f);
    EXPECT_EQ(CVectormath::EnvelopeSum(&x, &x, &x, &x, 0), 0.0f);
}

TEST(EnvelopeSum, FifthProductEntersLaneZeroBeforeTheLanesCombine)
{
    // lanes after the group: 2^24, -2^24, 0, 0; the fifth product (1) joins
    // lane 0 first: (2^24 + 1 rounds to 2^24) + -2^24 = 0. Summed in plain
    // order, 2^24 - 2^24 + 1 would give 1.
    const Buffer<float> i = {16777216.0f, -16777216.0f, 0.0f, 0.0f, 1.0f};
    const Buffer<float> zero(5, 0.0f);
    const Buffer<float> w(5, 1.0f);
    EXPECT_EQ(CVectormath::Envelope(i.data(), zero.data(), w.data(), 5), 0.0f);
    // The same pattern now goes in as the third input with the first two at zero, so that input's
    // own sum must follow the lane order as well.
    EXPECT_EQ(CVectormath::EnvelopeSum(zero.data(), zero.data(), i.data(), w.data(), 5), 0.0f);
    const Buffer<float> three = {3.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const Buffer<float> four = {0.0f, 0.0f, 0.0f, 0.0f, 4.0f};
    // The 3 falls in lane zero and the 4 is a left-over product of the other sum. The two sums
    // stay separate until the end: sqrt(3 * 3 + 4 * 4) = 5, where adding them would give 7.
    EXPECT_EQ(CVectormath::Envelope(three.data(), four.data(), w.data(), 5), 5.0f);
}

// A line of windows equals Envelope window by window, at every decimation the
// displays use and odd ones, tap counts with and without leftovers, and line
// lengths that leave windows past the last group of four. The inputs end at
// the last window's last sample, so a read past it is caught.
TEST(EnvelopeSum, LineOfWindowsEqualsEnvelopeAtEachWindow)
{
    Random rnd;
    for (int decimation : {1, 2, 3, 4, 8})
        for (int taps : {1, 5, 12, 17, 32})
            for (int windows : {1, 4, 37, 256}) {
                SCOPED_TRACE("decimation " + std::to_string(decimation) + ", taps " + std::to_string(taps) +
                             ", windows " + std::to_string(windows));
                // Four windows at decimation 2 with 5 taps need 3 * 2 + 5 = 11 samples: the last
                // window starts at 6 and ends at 10.
                const int samples = (windows - 1) * decimation + taps;
                const Buffer<float> i = rnd.floats(samples, -3000.0f, 3000.0f);
                const Buffer<float> q = rnd.floats(samples, -0.01f, 0.01f);
                const Buffer<float> w = rnd.floats(taps, -1.0f, 1.0f);
                // An envelope is a magnitude and cannot be negative, so an entry left unwritten
                // counts as a difference.
                Buffer<float> line(windows, -1.0f);
                CVectormath::EnvelopeLine(i.data(), q.data(), w.data(), taps, decimation, line.data(), windows);
                // Mismatches are counted so that a broken kernel gives one failure per
                // combination, not up to 256. A NaN also counts, since it compares unequal to
                // everything.
                int differing = 0;
                for (int k = 0; k < windows; ++k) {
                    const std::ptrdiff_t at = std::ptrdiff_t(k) * decimation;
                    differing += line[k] != CVectormath::Envelope(i.data() + at, q.data() + at, w.data(), taps);
                }
                EXPECT_EQ(differing, 0);
            }
}

// ---- FilterTheEnvelop / FilterTheEnvelopSSE -----------------------------------------

struct Image
{
    // Pixels lie row after row without padding, so src must hold rows * cols bytes. The filters
    // get a bare pointer and the two sizes, and nothing here checks that they agree.
    int rows;
    int cols;
    Buffer<unsigned char> src;
};

// Both filters against the reference; the SIMD form must leave work alone and
// ignore alongRows.
void checkFilters(const Image& im)
{
    const std::size_t n = std::size_t(im.rows) * im.cols;
    for (int along : {0, 1}) {
        // Both outputs start from the same fill, so a byte that just one side writes shows up
        // unless it happens to be written as 0x5A.
        Buffer<unsigned char> expected(n, 0x5A), actual(n, 0x5A);
        Buffer<float> work(n, 0.0f);
        refI::filterTheEnvelop(expected.data(), im.src.data(), im.rows, im.cols, along != 0);
        CVectormath::FilterTheEnvelop(actual.data(), im.src.data(), work.data(), im.rows, im.cols, along);
        EXPECT_EQ(expected, actual) << "FilterTheEnvelop alongRows " << along;

        Buffer<unsigned char> acrossOnly(n, 0x5A), simd(n, 0x5A);
        // The reference is asked for the across-rows result whatever along is, because the SIMD
        // form has to give the same image for 0 and 1.
        refI::filterTheEnvelop(acrossOnly.data(), im.src.data(), im.rows, im.cols, false);
        Buffer<float> untouched(n, -1.25f);
        CVectormath::FilterTheEnvelopSSE(simd.data(), im.src.data(), untouched.data(), im.rows, im.cols, along);
        EXPECT_EQ(acrossOnly, simd) << "FilterTheEnvelopSSE alongRows " << along;
        // This proves that work is not altered; it cannot show a read. ASSERT returns from this
        // helper at the first changed value, and the calling test goes on to its next size.
        for (float v : untouched)
            ASSERT_EQ(v, -1.25f);
    }
}

TEST(EnvelopeSmoothing, RandomImagesMatchTheKernelFormulaOverManySizes)
{
    Random rnd;
    for (int rows : {2, 3, 4, 5, 6, 9})
        for (int cols : lengthsAround(16)) {
            if (cols < 2)
                continue;
            SCOPED_TRACE("rows " + std::to_string(rows) + " cols " + std::to_string(cols));
            checkFilters({rows, cols, rnd.bytes(std::size_t(rows) * cols)});
        }
}

// An image whose columns all hold the given five-row pattern.
Image columnPattern(std::initializer_list<int> pattern, int cols)
{
    // Each pattern entry becomes one row, so pixel (r, c) is at r * cols + c; five entries and 17
    // columns give 85 bytes. Entries must lie in 0 to 255, as the cast keeps just the low byte.
    Image im{int(pattern.size()), cols, {}};
    for (int v : pattern)
        im.src.insert(im.src.end(), std::size_t(cols), static_cast<unsigned char>(v));
    return im;
}

TEST(EnvelopeSmoothing, ClampsAboveAndBelowInBlocksAndLeftoverColumns)
{
    // Five columns make no block, 16 exactly one, 17 leave one over and 35 leave three. The
    // weights -1, 6, 22, 6, -1 over 32 overshoot: 34 * 255 / 32 = 270.9375 and -2 * 255 / 32 =
    // -15.9375.
    for (int cols : {5, 16, 17, 35}) {
        // 270.9375 -> 255; -15.9375 -> 0, in the 16-column blocks and after.
        for (auto [pattern, expected] : {std::pair{columnPattern({0, 255, 255, 255, 0}, cols), 255},
                                         std::pair{columnPattern({255, 0, 0, 0, 255}, cols), 0}}) {
            const std::size_t n = pattern.src.size();
            Buffer<unsigned char> a(n), b(n), c(n);
            Buffer<float> work(n);
            CVectormath::FilterTheEnvelop(a.data(), pattern.src.data(), work.data(), 5, cols, 0);
            CVectormath::FilterTheEnvelopSSE(b.data(), pattern.src.data(), work.data(), 5, cols, 0);
            // Each row is uniform and the weights sum to 32, so the extra pass along the rows must
            // not change the clamped value.
            CVectormath::FilterTheEnvelop(c.data(), pattern.src.data(), work.data(), 5, cols, 1);
            for (int col = 0; col < cols; ++col) {
                // Row 2 is the one row of five with two neighbours on both sides, so it alone gets
                // the full five-tap sum.
                EXPECT_EQ(a[2 * cols + col], expected) << "cols " << cols << " col " << col;
                EXPECT_EQ(b[2 * cols + col], expected) << "cols " << cols << " col " << col;
                EXPECT_EQ(c[2 * cols + col], expected) << "cols " << cols << " col " << col;
            }
        }
    }
}

TEST(EnvelopeSmoothing, TruncatesAcrossRowsAndRoundsAlongRows)
{
    // Across rows: (-255 + 6*128 + 22*128 + 6*128 - 2) / 32 = 127.96875 -> 127,
    // in a 16-column block and in the leftover column alike.
    {
        const Image im = columnPattern({255, 128, 128, 128, 2}, 17);
        const std::size_t n = im.src.size();
        Buffer<unsigned char> out(n), outSse(n);
        Buffer<float> work(n);
        CVectormath::FilterTheEnvelop(out.data(), im.src.data(), work.data(), 5, 17, 0);
        // The sum 4095 / 32 is exact in float, so the 127 expected below comes from truncation and
        // not from an imprecise sum.
        EXPECT_EQ(work[2 * 17], 127.96875f);
        CVectormath::FilterTheEnvelopSSE(outSse.data(), im.src.data(), work.data(), 5, 17, 0);
        EXPECT_EQ(out[2 * 17 + 3], 127);
        EXPECT_EQ(outSse[2 * 17 + 3], 127);
        EXPECT_EQ(outSse[2 * 17 + 16], 127);
    }
    // Along rows (two identical rows are copied across): 127.5 -> 128 and
    // 127.25 -> 127 in the filtered centre column.
    for (auto [e, expected] : {std::pair{17, 128}, std::pair{25, 127}}) {
        // The centre is (34 * 128 - 255 - e) / 32: 17 gives 4080 / 32 = 127.5 and 25 gives 4072 /
        // 32 = 127.25, one on each side of the rounding step.
        const std::vector<int> row = {255, 128, 128, 128, e};
        Buffer<unsigned char> src;
        for (int copy = 0; copy < 2; ++copy)
            src.insert(src.end(), row.begin(), row.end());
        Buffer<unsigned char> out(10);
        Buffer<float> work(10);
        CVectormath::FilterTheEnvelop(out.data(), src.data(), work.data(), 2, 5, 1);
        EXPECT_EQ(out[2], expected);
        EXPECT_EQ(out[7], expected);
    }
}

TEST(EnvelopeSmoothing, UniformImageComesOutUnchanged)
{
    for (int cols : {3, 16, 21}) {
        // Weights that sum to 32 give 173 * 32 / 32 = 173. Three columns are too few for a full
        // five-tap sum along a row, so the edge handling must keep the value too.
        Image im{7, cols, Buffer<unsigned char>(std::size_t(7) * cols, 173)};
        for (int along : {0, 1}) {
            Buffer<unsigned char> a(im.src.size()), b(im.src.size());
            Buffer<float> work(im.src.size());
            CVectormath::FilterTheEnvelop(a.data(), im.src.data(), work.data(), 7, cols, along);
            CVectormath::FilterTheEnvelopSSE(b.data(), im.src.data(), work.data(), 7, cols, along);
            EXPECT_EQ(a, im.src);
            EXPECT_EQ(b, im.src);
        }
    }
}

TEST(EnvelopeSmoothing, FourRowsOrFewerAreCopiedAcross)
{
    Random rnd;
    for (int rows : {2, 3, 4}) {
        const Buffer<unsigned char> src = rnd.bytes(std::size_t(rows) * 19);
        Buffer<unsigned char> a(src.size()), b(src.size());
        Buffer<float> work(src.size());
        CVectormath::FilterTheEnvelop(a.data(), src.data(), work.data(), rows, 19, 0);
        // The SIMD form gets alongRows 1 and still has to copy. The plain form above needs 0,
        // since 1 would filter along the 19 columns.
        CVectormath::FilterTheEnvelopSSE(b.data(), src.data(), work.data(), rows, 19, 1);
        EXPECT_EQ(a, src);
        EXPECT_EQ(b, src);
    }
}
} // namespace
