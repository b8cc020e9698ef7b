/*
 * Runs the filter's stages one at a time through ASRFilterProbe and compares the results with
 * fixed tables, tolerances or a second evaluation of the same rule. Each test builds a Stage,
 * writes an image into one buffer, has it padded into another where the stage needs neighbours,
 * and then runs the stage. Padding shifts the image: with margin b, source sample (y, x) sits at
 * (y + b, x + b), while the stage's output starts at (0, 0) again. The buffers are reused between
 * calls, so a stage must directly follow the steps that prepare its input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "adaptfilt/ASRCoefficientSet.h"
#include "adaptfilt/ASRFilterProbe.h"

namespace {

using Level = ASRFilterProbe::Level;

// Buffers of the work pool, by index, for the stage tests.
struct Stage {
    ASRFilter filter;
    // Samples from one row to the next. Reduced images keep this stride too, so their rows are not
    // packed together.
    unsigned s = 0;
    int16_t* in = nullptr;
    int16_t* bordered = nullptr;
    int16_t* out = nullptr;
    int16_t* temp = nullptr;
    int16_t* out2 = nullptr;

    Stage(unsigned width, unsigned height, float fx = 1.0f, float fy = 1.0f)
    {
        // The stride and the buffer pointers are read only after this call, because it sets the
        // filter up for the given size and factors.
        ASRFilterProbe::prepare(filter, width, height, fx, fy);
        s = ASRFilterProbe::stride(filter);
        in = ASRFilterProbe::buffer(filter, 0);
        bordered = ASRFilterProbe::buffer(filter, 1);
        out = ASRFilterProbe::buffer(filter, 2);
        temp = ASRFilterProbe::buffer(filter, 3);
        out2 = ASRFilterProbe::buffer(filter, 4);
        // Stale values around every level, as earlier stages leave them.
        const std::size_t n = std::min<std::size_t>(ASRFilterProbe::pool(filter)->capacity(),
                                                    std::size_t{s} * (height + 48));
        // This covers the image area as well, so it must run before a test writes its image. It
        // spans 48 rows more than the height, limited by the pool's capacity. Most test images
        // hold small values, so one stray sample of 30000 moves a result far outside the accepted
        // range.
        for (int16_t* b : {in, bordered, out, temp, out2})
            std::fill(b, b + n, int16_t{30000});
    }
    int16_t at(const int16_t* image, unsigned y, unsigned x) const { return image[y * s + x]; }

    // The four raw directional amplitudes of `in` at lv (set `index`).
    void amplitudes(Level lv, int index, int16_t* result[4])
    {
        const ASRCoefficientSet& c = ASRCoefficientSet::select(index);
        int16_t e[25];
        int16_t o[25];
        int16_t on[25];
        // Entries 0 to 12 hold the taps at whole diagonal steps, with t = 0 at index 6.
        for (int t = -6; t <= 6; ++t) {
            e[t + 6] = static_cast<int16_t>(c.diagonalTap(false, t));
            o[t + 6] = static_cast<int16_t>(c.diagonalTap(true, t));
        }
        // Entries 13 to 24 hold the taps between the whole steps: t = -6 lands at 13 and t = 5 at
        // 24, so 13 + 12 taps fill the 25 entries.
        for (int t = -6; t <= 5; ++t) {
            e[19 + t] = static_cast<int16_t>(c.halfwayTap(false, t));
            o[19 + t] = static_cast<int16_t>(c.halfwayTap(true, t));
        }
        for (int i = 0; i < 25; ++i)
            on[i] = static_cast<int16_t>(-o[i]);
        // The margin is 6 along the axis of the even and odd taps and 5 along the axis of the
        // smoothing taps, which is why the two axial calls swap the numbers. Each border call
        // overwrites `bordered`, so it has to stay next to the filter call that reads it.
        ASRFilterProbe::border(filter, lv, 6, 5, in, bordered);
        ASRFilterProbe::axial(filter, lv, false, c.smooth, c.even, c.odd, bordered, result[0], temp);
        ASRFilterProbe::border(filter, lv, 5, 6, in, bordered);
        ASRFilterProbe::axial(filter, lv, true, c.smooth, c.even, c.odd, bordered, result[2], temp);
        // Both diagonal steps move in x and y together, so 5 steps of smoothing plus 6 of analysis
        // reach 11 samples on each axis. One padded image serves both diagonals.
        ASRFilterProbe::border(filter, lv, 11, 11, in, bordered);
        // The 45 degree call takes the negated odd taps and the 135 degree call the plain ones.
        // The results must not be `in`, `bordered` or `temp`, which are still in use here.
        ASRFilterProbe::diagonal(filter, lv, true, c.diagonal, e, on, bordered, result[1], temp);
        ASRFilterProbe::diagonal(filter, lv, false, c.diagonal, e, o, bordered, result[3], temp);
    }
};

// Each of the two passes ends in a shift that rounds down, so 100 may become 99 after the first
// and 98 after the second. The accepted range is therefore 98 to 100.
TEST(FilterStages, ConstantImageStaysConstantThroughIsotropicFilters)
{
    Stage st(37, 21);
    const Level lv{37, 21};
    asrtest::fill(st.in, lv.w, lv.h, st.s, [](unsigned, unsigned) { return 100; });
    const ASRKernelStore& k = ASRFilterProbe::kernels(st.filter);
    for (const ASRKernel1D* kernel : {&k.lpc, &k.lp, &k.lpf}) {
        // The kernels may differ in length, so the margin is taken from each one: 15 taps would
        // need 7 samples on every side.
        const int b = (kernel->length - 1) / 2;
        ASRFilterProbe::border(st.filter, lv, b, b, st.in, st.bordered);
        ASRFilterProbe::separable(st.filter, lv, *kernel, st.bordered, st.out, st.temp);
        for (unsigned y = 0; y < lv.h; ++y)
            for (unsigned x = 0; x < lv.w; ++x)
                ASSERT_NEAR(st.at(st.out, y, x), 99, 1) << y << "," << x;
    }
}

// The per-sample definition: horizontal then vertical, each saturated
// ((sum of q[k] x sample) >> 15).
TEST(FilterStages, SeparableFilterFollowsItsDefinitionOnAnyRange)
{
    const Level lv{27, 13};
    // A kernel with equal taps on both sides can add the two samples before multiplying. At 16000
    // such a sum reaches 32000 and fits in 16 bits; at 30000 it reaches 60000 and does not.
    for (int amplitude : {250, 16000, 30000}) {  // mirrored sums fit in 16 bits only for the first two
        Stage st(lv.w, lv.h);
        const ASRKernel1D& k = ASRFilterProbe::kernels(st.filter).lp;
        const int b = (k.length - 1) / 2;
        // The remainder runs from 0 to 2000 and is mapped to -amplitude to amplitude: for 250, a
        // remainder of 0 gives -250 and 2000 gives 250.
        asrtest::fill(st.in, lv.w, lv.h, st.s, [&](unsigned y, unsigned x) {
            return static_cast<int>((x * 7717 + y * 3571) % 2001) * amplitude / 1000 - amplitude;
        });
        ASRFilterProbe::border(st.filter, lv, b, b, st.in, st.bordered);
        ASRFilterProbe::separable(st.filter, lv, k, st.bordered, st.out, st.temp);
        // The sample source is a callable, so one definition serves both passes. The sum is 64
        // bits wide and is clamped only after the shift, which rounds negative sums down: -1
        // becomes -1, not 0.
        auto pass = [&](auto sample) {
            int64_t sum = 0;
            for (int i = 0; i < k.length; ++i)
                sum += int64_t{k.q15[i]} * sample(i);
            return static_cast<int>(std::clamp<int64_t>(sum >> 15, -32768, 32767));
        };
        for (unsigned y = 0; y < lv.h; ++y) {
            for (unsigned x = 0; x < lv.w; ++x) {
                // The outer index walks down the rows and the inner one along a row. Index 0 lies
                // b samples before the centre, so adding it to plain output coordinates already
                // accounts for the shift of the bordered image.
                const int expected = pass([&](int i) {
                    return pass([&](int j) { return st.at(st.bordered, y + i, x + j); });
                });
                ASSERT_EQ(st.at(st.out, y, x), expected) << amplitude << " at " << y << "," << x;
            }
        }
    }
}

// Flat input has no detail, so what remains is the error of integer taps that do not sum exactly
// to zero. The limits of 2 and 5 leave room for that error.
TEST(FilterStages, ConstantImageHasNearZeroHighPassAndDirectionalResponse)
{
    Stage st(29, 19);
    const Level lv{29, 19};
    asrtest::fill(st.in, lv.w, lv.h, st.s, [](unsigned, unsigned) { return 180; });
    ASRFilterProbe::border(st.filter, lv, 7, 7, st.in, st.bordered);
    ASRFilterProbe::highPassPair(st.filter, lv, st.bordered, st.out, st.out2);
    for (unsigned y = 0; y < lv.h; ++y) {
        for (unsigned x = 0; x < lv.w; ++x) {
            ASSERT_NEAR(st.at(st.out, y, x), 0, 2);
            ASSERT_NEAR(st.at(st.out2, y, x), 0, 2);
        }
    }
    for (int set = 0; set < 4; ++set) {
        // Reusing `out` for the first direction is possible because the high-pass results have
        // been checked by now.
        int16_t* amp[4] = {st.out, ASRFilterProbe::buffer(st.filter, 5),
                           ASRFilterProbe::buffer(st.filter, 6), ASRFilterProbe::buffer(st.filter, 7)};
        st.amplitudes(lv, set, amp);
        for (int d = 0; d < 4; ++d)
            for (unsigned y = 0; y < lv.h; ++y)
                for (unsigned x = 0; x < lv.w; ++x)
                    ASSERT_LE(std::abs(st.at(amp[d], y, x)), 5) << "set " << set << " dir " << d;
    }
}

// Compares the paired high-pass with two separate runs over the same bordered image. Equality is
// exact, so combining samples must not change the rounding.
TEST(FilterStages, FoldedHighPassEqualsTheDirectSum)
{
    Stage st(45, 17);
    const Level lv{45, 17};
    asrtest::fill(st.in, lv.w, lv.h, st.s, [](unsigned y, unsigned x) { return (x * 37 + y * 91) % 251; });
    ASRFilterProbe::border(st.filter, lv, 7, 7, st.in, st.bordered);
    const ASRKernelStore& k = ASRFilterProbe::kernels(st.filter);
    // Opposite samples can share one multiplication only if their taps are equal, so the
    // comparison has no basis without this symmetry.
    ASSERT_TRUE(k.hp0.pointSymmetric && k.hp45.pointSymmetric);
    ASRFilterProbe::highPassPair(st.filter, lv, st.bordered, st.out, st.out2);
    int16_t* direct0 = ASRFilterProbe::buffer(st.filter, 5);
    int16_t* direct45 = ASRFilterProbe::buffer(st.filter, 6);
    ASRFilterProbe::highPass(st.filter, lv, k.hp0, st.bordered, direct0);
    ASRFilterProbe::highPass(st.filter, lv, k.hp45, st.bordered, direct45);
    for (unsigned y = 0; y < lv.h; ++y) {
        for (unsigned x = 0; x < lv.w; ++x) {
            ASSERT_EQ(st.at(st.out, y, x), st.at(direct0, y, x));
            ASSERT_EQ(st.at(st.out2, y, x), st.at(direct45, y, x));
        }
    }
}

// Lines through the image centre: each direction's amplitude is largest for
// the line across which it analyses.
TEST(FilterStages, LinesGiveTheirLargestAmplitudeAcrossTheirDirection)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they
        // repeat the centre coordinate 20 as a literal.
        bool (*onLine)(int y, int x);
        int strongest;  // 0, 1, 2, 3 = 0, 45, 90, 135 degrees
        int weakest;
    };
    const Case cases[] = {
        {"vertical", [](int, int x) { return x == 20; }, 0, 2},
        {"horizontal", [](int y, int) { return y == 20; }, 2, 0},
        {"rising", [](int y, int x) { return x + y == 40; }, 1, 3},
        {"falling", [](int y, int x) { return x - y == 0; }, 3, 1},
    };
    // With 41 samples per side, the centre (20, 20) is 20 samples from every edge, beyond the
    // reach of 11 that the diagonal filters have, so padding does not affect the value that is
    // read.
    Stage st(41, 41);
    const Level lv{41, 41};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int set = 0; set < 4; ++set) {
            asrtest::fill(st.in, lv.w, lv.h, st.s, [&](unsigned y, unsigned x) {
                return c.onLine(static_cast<int>(y), static_cast<int>(x)) ? 200 : 40;
            });
            int16_t* amp[4] = {st.out, ASRFilterProbe::buffer(st.filter, 5),
                               ASRFilterProbe::buffer(st.filter, 6),
                               ASRFilterProbe::buffer(st.filter, 7)};
            st.amplitudes(lv, set, amp);
            int values[4];
            for (int d = 0; d < 4; ++d)
                values[d] = st.at(amp[d], 20, 20);
            SCOPED_TRACE(testing::Message() << "set " << set << ": " << values[0] << " "
                                            << values[1] << " " << values[2] << " " << values[3]);
            // On a tie both searches return the lowest index, so a tie fails wherever a higher
            // direction is expected.
            EXPECT_EQ(std::max_element(values, values + 4) - values, c.strongest);
            EXPECT_EQ(std::min_element(values, values + 4) - values, c.weakest);
            EXPECT_GT(values[c.strongest], 10);
            // Integer division makes the bound strict: a strongest value of 87 allows at most 10.
            EXPECT_LE(values[c.weakest], values[c.strongest] / 8);
        }
    }
}

// A flat amplitude shows the gain alone: 37 must come out as 4736, give or take 2.
TEST(FilterStages, TensorSmoothingGives128TimesTheAmplitude)
{
    Stage st(23, 13);
    const Level lv{23, 13};
    asrtest::fill(st.in, lv.w, lv.h, st.s, [](unsigned, unsigned) { return 37; });
    for (int size : {1, 4, 7}) {
        // Sets the smoothing kernel for the next call. The margin below equals `size`, since the
        // kernel reaches that many samples to each side.
        ASRFilterProbe::tensor(st.filter, 10, size);
        ASRFilterProbe::border(st.filter, lv, size, size, st.in, st.bordered);
        ASRFilterProbe::tensorSmooth(st.filter, lv, st.bordered, st.out, st.temp);
        for (unsigned y = 0; y < lv.h; ++y)
            for (unsigned x = 0; x < lv.w; ++x)
                ASSERT_NEAR(st.at(st.out, y, x), 37 * 128, 2) << "size " << size;
    }
}

TEST(FilterStages, UnitFactorResamplingCopiesTheWholeImage)
{
    Stage st(19, 11);
    // No two samples of this 19 x 11 image are equal, because 13 times a column difference matches
    // 7 times a row difference only from 13 rows apart. A copy from the wrong position therefore
    // shows.
    auto value = [](unsigned y, unsigned x) { return static_cast<int>(x * 13 + y * 7 + 1); };
    asrtest::fill(st.in, 19, 11, st.s, value);
    ASRFilterProbe::floatDecimate(st.filter, st.in, st.out, 1.0f, 1.0f);
    ASRFilterProbe::floatInterp(st.filter, st.in, st.out2, 1.0f, 1.0f);
    for (unsigned y = 0; y < 11; ++y) {
        for (unsigned x = 0; x < 19; ++x) {
            ASSERT_EQ(st.at(st.out, y, x), value(y, x));
            ASSERT_EQ(st.at(st.out2, y, x), value(y, x));  // the last column too
        }
    }
}

TEST(FilterStages, FractionalResamplingStaysInsideTheLevel)
{
    // The buffers hold 30000 beyond every level: any read past an edge shows.
    // Values may drop by 1 where the float weights sum to just under 1.
    for (float factor : {1.3f, 1.5f, 2.0f, 2.7f}) {
        // The factors are fixed when the filter is prepared, so every factor gets a new Stage with
        // fresh fill values.
        Stage st(23, 17, factor, factor);
        asrtest::fill(st.in, 23, 17, st.s, [](unsigned y, unsigned x) { return 50 + ((x + y) % 3); });
        // The reduced image in `out` feeds both following calls. Outside it `out` still holds
        // 30000, so those calls are tested at the reduced edges as well.
        ASRFilterProbe::floatDecimate(st.filter, st.in, st.out, factor, factor);
        ASRFilterProbe::downSample(st.filter, st.out, st.out2);
        ASRFilterProbe::floatInterp(st.filter, st.out, st.temp, factor, factor);
        // Sizes round up: for 1.5, 23 / 1.5 = 15.33 gives 16 columns and 17 / 1.5 = 11.33 gives 12
        // rows, which halve to 8 and 6.
        const unsigned w1 = static_cast<unsigned>(std::ceil(23 / factor));
        const unsigned h1 = static_cast<unsigned>(std::ceil(17 / factor));
        for (unsigned y = 0; y < h1; ++y)
            for (unsigned x = 0; x < w1; ++x)
                ASSERT_TRUE(st.at(st.out, y, x) >= 49 && st.at(st.out, y, x) <= 52) << factor;
        for (unsigned y = 0; y < (h1 + 1) / 2; ++y)
            for (unsigned x = 0; x < (w1 + 1) / 2; ++x)
                ASSERT_TRUE(st.at(st.out2, y, x) >= 49 && st.at(st.out2, y, x) <= 52) << factor;
        for (unsigned y = 0; y < 17; ++y)
            for (unsigned x = 0; x < 23; ++x)
                ASSERT_TRUE(st.at(st.temp, y, x) >= 49 && st.at(st.temp, y, x) <= 52) << factor;
    }
}

TEST(FilterStages, InterpolationDoublesWithRoundingAndEndsOnTheLastSample)
{
    Stage st(7, 5);  // the level is 4 x 3 (ceilings)
    // The odd value 61 creates fractions: (50 + 61) / 2 = 55.5 gives 56, and (10 + 20 + 50 + 61) /
    // 4 = 35.25 gives 35.
    const int level[3][4] = {{10, 20, 30, 40}, {50, 61, 70, 80}, {90, 100, 110, 120}};
    asrtest::fill(st.in, 4, 3, st.s, [&](unsigned y, unsigned x) { return level[y][x]; });
    ASRFilterProbe::interpLinear(st.filter, st.in, st.out);
    // Odd width and height end on the level's last column and row; r(v) and
    // r4(v) round the means.
    const int expected[5][7] = {
        {10, 15, 20, 25, 30, 35, 40},
        {30, 35, 41, 45, 50, 55, 60},
        {50, 56, 61, 66, 70, 75, 80},
        {70, 75, 81, 85, 90, 95, 100},
        {90, 95, 100, 105, 110, 115, 120},
    };
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 7; ++x)
            EXPECT_EQ(st.at(st.out, y, x), expected[y][x]) << y << "," << x;

    // Column 5 would lie between level columns 2 and 3, but column 3 does not exist, so it repeats
    // column 4. Row 3 repeats row 2 for the same reason.
    Stage even(6, 4);  // level 3 x 2: the last pair of columns and of rows repeats
    const int small[2][3] = {{10, 20, 30}, {50, 60, 70}};
    asrtest::fill(even.in, 3, 2, even.s, [&](unsigned y, unsigned x) { return small[y][x]; });
    ASRFilterProbe::interpLinear(even.filter, even.in, even.out);
    const int doubled[4][6] = {
        {10, 15, 20, 25, 30, 30},
        {30, 35, 40, 45, 50, 50},
        {50, 55, 60, 65, 70, 70},
        {50, 55, 60, 65, 70, 70},
    };
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 6; ++x)
            EXPECT_EQ(even.at(even.out, y, x), doubled[y][x]) << y << "," << x;
}

TEST(FilterStages, VectorDoublingMatchesThePerSampleRule)
{
    // Negative sums round toward zero; extreme samples need 32-bit sums.
    for (auto [w, h] : {std::pair{53u, 17u}, std::pair{64u, 9u}, std::pair{18u, 4u}}) {
        // The sizes cover odd by odd, even by odd and even by even, so both kinds of ending occur
        // on each axis.
        Stage st(w, h);
        asrtest::fill(st.in, (w + 1) / 2, (h + 1) / 2, st.s, [](unsigned y, unsigned x) {
            // About two samples in nine are extremes; two neighbours of 32767 sum to 65534, which
            // overflows 16 bits. The others lie between -1000 and 1000 and give negative odd sums.
            const unsigned k = (x * 7919u + y * 104729u) % 9u;
            return k == 0 ? 32767 : k == 1 ? -32768 : static_cast<int>((x * 37 + y * 53) % 2001) - 1000;
        });
        ASRFilterProbe::interpLinear(st.filter, st.in, st.out);
        ASRFilterProbe::doubleScalar(st.filter, st.in, st.out2);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                ASSERT_EQ(st.at(st.out, y, x), st.at(st.out2, y, x)) << w << "x" << h << " at " << y << "," << x;
    }
}

TEST(FilterStages, AxialAndStepResamplingKernels)
{
    Stage st(7, 5);
    // Ten per row and one per column, so a value names its own position: 32 is row 3, column 2.
    auto value = [](unsigned y, unsigned x) { return static_cast<int>(10 * y + x); };
    asrtest::fill(st.in, 7, 5, st.s, value);

    // The row step comes first: step 3 keeps rows 0 and 3, and step 2 keeps columns 0, 2, 4 and 6.
    ASRFilterProbe::customDecimate(st.filter, st.in, st.out, 3, 2);  // 4 x 2 samples
    for (unsigned i = 0; i < 2; ++i)
        for (unsigned j = 0; j < 4; ++j)
            EXPECT_EQ(st.at(st.out, i, j), value(3 * i, 2 * j));

    ASRFilterProbe::axialDecimate(st.filter, st.in, st.out);  // rows 0, 2, 4
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 7; ++j)
            EXPECT_EQ(st.at(st.out, i, j), value(2 * i, j));

    // Back to 5 rows: odd rows round the mean of their neighbours.
    ASRFilterProbe::axialInterp(st.filter, st.out, st.out2);
    for (unsigned j = 0; j < 7; ++j) {
        EXPECT_EQ(st.at(st.out2, 0, j), value(0, j));
        EXPECT_EQ(st.at(st.out2, 1, j), value(1, j));  // (2j + 20 + 2j) / 2 = 10 + j
        EXPECT_EQ(st.at(st.out2, 4, j), value(4, j));
    }

    // Doubling the columns only, then copying an undecimated image.
    asrtest::fill(st.in, 4, 5, st.s, [](unsigned y, unsigned x) { return static_cast<int>(8 * x + y); });
    // Row 2 of the input is 2, 10, 18, 26, so the new samples between them are the means 6, 14 and
    // 22.
    ASRFilterProbe::customInterp(st.filter, st.in, st.out, 1, 2);
    const int row2[7] = {2, 6, 10, 14, 18, 22, 26};
    for (unsigned j = 0; j < 7; ++j)
        EXPECT_EQ(st.at(st.out, 2, j), row2[j]) << j;
    ASRFilterProbe::customInterp(st.filter, st.in, st.out2, 1, 1);
    EXPECT_EQ(st.at(st.out2, 4, 3), 28);
}

TEST(FilterStages, FloatBorderRepeatsEdgeSamples)
{
    Stage st(3, 2);
    float* src = ASRFilterProbe::floatBuffer(st.filter, 0);
    float* dst = ASRFilterProbe::floatBuffer(st.filter, 1);
    const float image[2][3] = {{1.5f, 2.5f, 3.5f}, {4.5f, 5.5f, 6.5f}};
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            src[y * st.s + x] = image[y][x];
    // The column margin comes first: 3 + 2 x 2 = 7 columns and 2 + 2 x 1 = 4 rows. Source sample
    // (0, 0) lands at row 1, column 2.
    ASRFilterProbe::borderFloat(st.filter, 2, 1, src, dst);
    const float expected[4][7] = {{1.5f, 1.5f, 1.5f, 2.5f, 3.5f, 3.5f, 3.5f},
                                  {1.5f, 1.5f, 1.5f, 2.5f, 3.5f, 3.5f, 3.5f},
                                  {4.5f, 4.5f, 4.5f, 5.5f, 6.5f, 6.5f, 6.5f},
                                  {4.5f, 4.5f, 4.5f, 5.5f, 6.5f, 6.5f, 6.5f}};
    // Exact comparison works because samples are only copied and every value is a multiple of one
    // half.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 7; ++x)
            EXPECT_EQ(dst[y * st.s + x], expected[y][x]) << y << "," << x;
}

}  // namespace
