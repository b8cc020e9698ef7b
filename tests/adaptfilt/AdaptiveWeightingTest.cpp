/*
 * Tests two steps of the filter on small hand-filled buffers reached through ASRFilterProbe:
 * turning four structure buffers into four directional weights, and adding weighted detail to a
 * base image. Weighting fills the buffers, calls weights, which overwrites them in place, and
 * reads the result from the same memory. Reconstruction keeps the base and the weights, while run
 * refills p0 before each call. Expected values are worked out by hand, with 512 standing for 1.0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "adaptfilt/ASRFilterProbe.h"

namespace {

using Level = ASRFilterProbe::Level;

// The level is 9 x 7, half of the 18 x 14 given to prepare, so it has 63 pixels. prepare has to
// come before stride and buffer.
struct Weighting {
    ASRFilter filter;
    unsigned s = 0;
    int16_t* t[4] = {};
    const Level lv{9, 7};

    Weighting()
    {
        ASRFilterProbe::prepare(filter, 18, 14);
        s = ASRFilterProbe::stride(filter);
        for (int d = 0; d < 4; ++d)
            t[d] = ASRFilterProbe::buffer(filter, 7 + d);
        ASRFilterProbe::setWeightingScalars(filter, 2.8f, 8.0f);
    }
    void set(int d, int value)
    {
        asrtest::fill(t[d], lv.w, lv.h, s, [&](unsigned, unsigned) { return value; });
    }
    int16_t at(int d, unsigned y, unsigned x) const { return t[d][y * s + x]; }
};

TEST(AdaptiveWeighting, FlatImageGetsNoWeights)
{
    Weighting w;
    for (int d = 0; d < 4; ++d)
        w.set(d, 0);
    ASRFilterProbe::weights(w.filter, w.lv, w.t);
    for (int d = 0; d < 4; ++d)
        for (unsigned y = 0; y < w.lv.h; ++y)
            for (unsigned x = 0; x < w.lv.w; ++x)
                ASSERT_EQ(w.at(d, y, x), 0);
}

TEST(AdaptiveWeighting, EigenvalueAboveTenThousandIsNotValid)
{
    Weighting w;
    w.set(0, 100);
    w.set(1, 100);
    w.set(2, 100);
    w.set(3, 100);
    w.t[0][3 * w.s + 4] = 20000;  // lambda1 = 15000 there
    ASRFilterProbe::weights(w.filter, w.lv, w.t);
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(w.at(d, 3, 4), 0);
    // Pixel 0,0 also holds 100 in each direction but keeps a weight: the limit acts per pixel, not
    // on the whole level.
    EXPECT_NE(w.at(0, 0, 0), 0);
}

TEST(AdaptiveWeighting, IsotropicStructureWeighsAllDirectionsAlike)
{
    for (bool fullNorm : {false, true}) {
        // weights overwrites t, so each norm needs newly filled buffers.
        Weighting w;
        for (int d = 0; d < 4; ++d)
            w.set(d, 3000);
        ASRFilterProbe::weights(w.filter, w.lv, w.t, fullNorm);
        // Jxx = Jyy = 3000, Jxy = 0: lambda1 = lambda2, so gb = ga and the
        // weights are ga / 2 each. With every pixel alike, Z = 3 + 3000
        // (sigma is sqrt(N / (N - 1)) for zero deviations).
        const double n = 63.0;
        const double m = fullNorm ? 3000.0 * std::sqrt(2.0) : 3000.0;
        const double z = 3.0 * std::sqrt(n / (n - 1.0)) + m;
        const double mn = m / z;
        const double noise = 128.0 * 8.0 / z;
        // z divides both noise and mn, so ga equals 2.8 m^2 / (1024^2 + m^2): 2.508 for m = 3000
        // and 2.646 with the full norm, which makes expected 642 and 677.
        const double ga = 2.8 * mn * mn / (noise * noise + mn * mn);
        const int expected = static_cast<int>(std::lround(ga / 2.0 * 512.0));
        for (int d = 0; d < 4; ++d)
            EXPECT_NEAR(w.at(d, 2, 2), expected, 1) << "fullNorm " << fullNorm << " dir " << d;
    }
}

TEST(AdaptiveWeighting, EdgeWeighsAcrossItAndNotAlongIt)
{
    Weighting w;
    w.set(0, 5000);  // strong structure in the 0-degree direction only
    w.set(1, 1000);
    w.set(2, 200);
    w.set(3, 1000);
    ASRFilterProbe::weights(w.filter, w.lv, w.t);
    // Jxy = 0 and lambda2 stored as 0: Dxx = ga, Dyy = 0, so C0 = 0.75 ga
    // and C90 = -0.25 ga.
    EXPECT_GT(w.at(0, 1, 1), 0);
    // Rounding can move the first weight by 0.5 and three times the other by 1.5, which a
    // tolerance of 3 covers.
    EXPECT_NEAR(w.at(0, 1, 1), -3 * w.at(2, 1, 1), 3);
    EXPECT_EQ(w.at(1, 1, 1), w.at(3, 1, 1));  // Jxy = 0: no diagonal preference
}

struct Reconstruction {
    ASRFilter filter;
    unsigned s = 0;
    int16_t* r1;
    int16_t* lp;
    int16_t* p0;
    int16_t* p45;
    int16_t* out;
    int16_t* c[4];
    const Level lv{4, 4};
    const Level structure{2, 2};

    Reconstruction()
    {
        ASRFilterProbe::prepare(filter, 4, 4);
        s = ASRFilterProbe::stride(filter);
        int16_t** slots[] = {&r1, &lp, &p0, &p45, &out, &c[0], &c[1], &c[2], &c[3]};
        for (std::size_t i = 0; i < std::size(slots); ++i)
            *slots[i] = ASRFilterProbe::buffer(filter, i);
        // p0 is left to run. With p45 and c[1] to c[3] at zero, only c[0] * p0 changes the base of
        // 100.
        for (int16_t* b : {r1, lp, p45, c[1], c[2], c[3]})
            asrtest::fill(b, 4, 4, s, [&](unsigned, unsigned) { return b == r1 || b == lp ? 100 : 0; });
        asrtest::fill(c[0], 2, 2, s, [](unsigned, unsigned) { return 1; });
    }
    int16_t run(int detail, int contrast, unsigned y, unsigned x)
    {
        asrtest::fill(p0, 4, 4, s, [&](unsigned, unsigned) { return detail; });
        ASRFilterProbe::reconstructNew(filter, lv, structure, r1, lp, p0, p45, c, contrast, out);
        return out[y * s + x];
    }
};

TEST(AdaptiveWeighting, NewReconstructionRoundsOnlyTheBottomRightPixel)
{
    Reconstruction r;
    // v = C0 P0 = 384: t = 0.75.
    EXPECT_EQ(r.run(384, 20, 0, 0), 100);
    EXPECT_EQ(r.run(384, 20, 0, 1), 100);
    EXPECT_EQ(r.run(384, 20, 1, 0), 100);
    // 100.75 is cut to 100 at the other three pixels of the 2 x 2 block and rounded up here.
    EXPECT_EQ(r.run(384, 20, 1, 1), 101);
}

TEST(AdaptiveWeighting, ContrastScalesOnlyNegativeDetail)
{
    Reconstruction r;
    EXPECT_EQ(r.run(-1024, 20, 0, 0), 98);  // setting 4 of 20 passes it unchanged
    EXPECT_EQ(r.run(-1024, 0, 0, 0), 100);  // 0 removes it
    // -1024 / 512 is -2, and 10 of 20 halves it to -1, so 100 becomes 99.
    EXPECT_EQ(r.run(-1024, 10, 0, 0), 99);
    EXPECT_EQ(r.run(1024, 0, 0, 0), 102);   // positive detail is kept
}

}  // namespace
