/*
 * Checks the integer kernels that the filter builds from its settings, reading the kernel store
 * through ASRFilterProbe. A test runs a whole applyFilter call, or builds the tensor kernel alone
 * through the probe, and then looks at taps, lengths, recorded settings and build counters. Taps
 * in q15 are scaled so that 32768 stands for 1.0. The store belongs to the filter and changes with
 * later builds, so a test that compares two states copies the first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "adaptfilt/ASRFilterProbe.h"

namespace {

// Adds in int because a unit-gain kernel sums to about 32768, one more than int16_t can hold.
int sumOf(const int16_t* q, int n)
{
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += q[i];
    return s;
}

// Runs the new pipeline once on a small image with the given cut-offs
// (settings 5, 17 and 18) and tensor settings (14, 19).
void runNew(ASRFilter& f, int lpCut, int lpcCut, int lpfCut, int sigma = 3, int size = 5)
{
    // One buffer serves as input and output. Settings count from 1 after width and height: 28 is
    // setting 1, lpCut is 5, and the 1 after five zeros is 11, which selects the new pipeline.
    std::vector<unsigned char> image(32 * 24, 90);
    ASRFilter::setEnabled(true);
    f.applyFilter(image.data(), image.data(), 32, 24, 28, 32, 1, 20, lpCut, 0, 0, 0, 0, 0, 1, 0,
                  0, sigma, 0, 0, lpcCut, lpfCut, size, 1, 10, 10);
}

// If each of 15 taps is off by at most half a unit from rounding, the sum is off by at most 7.5,
// hence the tolerance of 8. Negative taps are stored as magnitudes and would raise the sum, so the
// cut-offs stay low here.
TEST(KernelDesign, LowPassKernelsAreSymmetricWithUnitGain)
{
    ASRFilter f;
    for (int cut : {1, 5, 10, 20, 30}) {
        runNew(f, cut, cut, cut);
        const ASRKernelStore& k = ASRFilterProbe::kernels(f);
        for (const ASRKernel1D* kernel : {&k.lpc, &k.lp, &k.lpf}) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << " length " << kernel->length);
            for (int i = 0; i < kernel->length / 2; ++i)
                EXPECT_EQ(kernel->q15[i], kernel->q15[kernel->length - 1 - i]);
            EXPECT_NEAR(sumOf(kernel->q15, kernel->length), 32768, 8);
        }
    }
}

TEST(KernelDesign, ConstructionBuildsTheDefaultKernels)
{
    ASRFilter f;
    const ASRKernelStore& k = ASRFilterProbe::kernels(f);
    EXPECT_EQ(k.lpc.length, 11);
    EXPECT_EQ(k.lp.length, 15);
    EXPECT_EQ(k.lpf.length, 7);
    EXPECT_EQ(k.tensor.length, 3);
    // LPF at cut-off 3.0: a Gaussian response of standard deviation 1 rad.
    EXPECT_EQ(k.lpf.q15[3], 11204);
    EXPECT_EQ(k.lpf.q15[0], 442);
    // The recorded settings are in the units applyFilter takes, so a first run with 10, 20, 30, 3
    // and 1 finds its kernels already built.
    EXPECT_EQ(k.builtLpCut, 10);
    EXPECT_EQ(k.builtLpcCut, 20);
    EXPECT_EQ(k.builtLpfCut, 30);
    EXPECT_EQ(k.builtTensorSigma, 3);
    EXPECT_EQ(k.builtTensorSize, 1);
}

TEST(KernelDesign, NegativeLowPassTapIsStoredAsItsMagnitude)
{
    ASRFilter f;
    runNew(f, 100, 100, 100);  // a wide pass band rings: some float taps are negative
    const ASRKernelStore& k = ASRFilterProbe::kernels(f);
    int negatives = 0;
    for (const ASRKernel1D* kernel : {&k.lpc, &k.lp, &k.lpf}) {
        for (int i = 0; i < kernel->length; ++i) {
            EXPECT_GE(kernel->q15[i], 0);
            if (kernel->taps[i] < 0.0f) {
                ++negatives;
                // A float tap of -0.01, for example, must be stored as about +328.
                EXPECT_NEAR(kernel->q15[i], -kernel->taps[i] * 32768.0, 1.5);
            }
        }
    }
    // Without a negative tap the magnitude check above would pass without having tested anything.
    EXPECT_GT(negatives, 0);
}

// The three taps add up to exactly 32768, and sigma has no influence at this size.
TEST(KernelDesign, TensorKernelOfSizeOneIsFixed)
{
    ASRFilter f;
    for (int sigma : {0, 3, 10, 50}) {
        ASRFilterProbe::tensor(f, sigma, 1);
        const ASRKernel1D& t = ASRFilterProbe::kernels(f).tensor;
        EXPECT_EQ(t.q15[0], 1324);
        EXPECT_EQ(t.q15[1], 30120);
        EXPECT_EQ(t.q15[2], 1324);
    }
}

// The outermost tap lies 7 taps from the centre, half of the standard deviation of 14, so its
// ratio to the centre tap is exp(-0.5 * 0.5 * 0.5), about 0.88. A larger sigma setting gives a
// narrower kernel: with the sum fixed, the centre rises and the ends fall.
TEST(KernelDesign, TensorKernelIsANormalisedGaussianNarrowingWithSigma)
{
    ASRFilter f;
    ASRFilterProbe::tensor(f, 10, 7);
    // Taken by value, since the next tensor build overwrites the kernel in the store.
    const ASRKernel1D wide = ASRFilterProbe::kernels(f).tensor;
    ASRFilterProbe::tensor(f, 60, 7);
    const ASRKernel1D narrow = ASRFilterProbe::kernels(f).tensor;
    ASSERT_EQ(wide.length, 15);
    EXPECT_NEAR(sumOf(wide.q15, 15), 32768, 8);
    EXPECT_NEAR(sumOf(narrow.q15, 15), 32768, 8);
    // Sigma 10, size 7: standard deviation 14 taps.
    EXPECT_NEAR(wide.taps[0] / wide.taps[7], std::exp(-0.5 * 0.25), 1e-5);
    EXPECT_GT(narrow.q15[7], wide.q15[7]);
    EXPECT_LT(narrow.q15[0], wide.q15[0]);
}

TEST(KernelDesign, HighPassKernelsHaveNoResponseAtZeroFrequency)
{
    ASRFilter f;
    for (int cut : {5, 10, 20, 30}) {
        runNew(f, cut, 20, 30);
        const ASRKernelStore& k = ASRFilterProbe::kernels(f);
        for (const ASRHighPassKernel* hp : {&k.hp0, &k.hp45}) {
            SCOPED_TRACE(testing::Message() << "cut " << cut);
            // Against a centre tap near 0.5 (16384); the residue is the
            // rounding of 225 quantised taps.
            EXPECT_LT(std::abs(sumOf(hp->q15, 225)), 256);
            // Row 7, column 7 is the centre of the 15 by 15 kernel, index 112.
            EXPECT_GT(hp->q15[7 * 15 + 7], 8000);
        }
        // The 0-degree kernel passes horizontal frequencies: its centre row
        // carries the negative side lobes, its centre column hardly any.
        EXPECT_LT(k.hp0.q15[7 * 15 + 6], k.hp0.q15[6 * 15 + 7]);
    }
}

TEST(KernelDesign, OnlyKernelsWhoseSettingsChangedAreRebuilt)
{
    ASRFilter f;
    runNew(f, 10, 20, 30, 3, 1);  // the construction values: nothing to build
    const ASRKernelStore& k = ASRFilterProbe::kernels(f);
    // k is a reference and follows the filter, while this copy keeps the counters as they were.
    const ASRKernelStore before = k;
    runNew(f, 10, 20, 30, 3, 1);
    EXPECT_EQ(k.lpcBuilds, before.lpcBuilds);
    EXPECT_EQ(k.lpBuilds, before.lpBuilds);
    EXPECT_EQ(k.lpfBuilds, before.lpfBuilds);
    EXPECT_EQ(k.highPassBuilds, before.highPassBuilds);
    EXPECT_EQ(k.tensorBuilds, before.tensorBuilds);

    runNew(f, 10, 25, 30, 3, 1);  // setting 17 only
    EXPECT_EQ(k.lpcBuilds, before.lpcBuilds + 1);
    EXPECT_EQ(k.lpBuilds, before.lpBuilds);
    EXPECT_EQ(k.lpfBuilds, before.lpfBuilds);
    EXPECT_EQ(k.highPassBuilds, before.highPassBuilds);
    EXPECT_EQ(k.tensorBuilds, before.tensorBuilds);
    EXPECT_EQ(k.builtLpcCut, 25);

    // Setting 5 feeds two builds, the low-pass lp and the high-pass pair. Sigma going from 3 to 4
    // counts as a tensor build even though the taps at size 1 do not depend on it. The lpc counter
    // stays at its earlier +1 because 25 is unchanged.
    runNew(f, 12, 25, 31, 4, 1);  // settings 5, 18 and 14
    EXPECT_EQ(k.lpcBuilds, before.lpcBuilds + 1);
    EXPECT_EQ(k.lpBuilds, before.lpBuilds + 1);
    EXPECT_EQ(k.highPassBuilds, before.highPassBuilds + 1);
    EXPECT_EQ(k.lpfBuilds, before.lpfBuilds + 1);
    EXPECT_EQ(k.tensorBuilds, before.tensorBuilds + 1);
}

TEST(KernelDesign, ClassicPipelineUsesTheSigmaTenSizeSevenTensor)
{
    ASRFilter f;
    ASRFilter::setEnabled(true);
    std::vector<unsigned char> image(40 * 30, 70);
    const ASRKernelStore& k = ASRFilterProbe::kernels(f);
    // Read after construction, so the constructor's own builds are not counted. Two runs then add
    // a single build, and the sigma of 3 passed below is not the one used.
    const unsigned builds = k.tensorBuilds;
    for (int i = 0; i < 2; ++i)
        f.applyFilter(image.data(), image.data(), 40, 30, 28, 32, 1, 20, 10, 0, 0, 0, 0, 0, 0, 0,
                      0, 3, 0, 0, 2, 3, 7, 1, 1, 1);
    EXPECT_EQ(k.tensorBuilds, builds + 1);
    EXPECT_EQ(k.builtTensorSigma, 10);
    EXPECT_EQ(k.builtTensorSize, 7);
    EXPECT_EQ(k.tensor.length, 15);
}

}  // namespace
