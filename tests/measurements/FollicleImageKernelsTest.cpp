#include "Measurements/CFuzzyRegionGrow.h"
#include "Measurements/CThreshFuzzyConnectedMapEngine.h"
#include "Measurements/FollicleImageKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct KernelsThreshConv : CThreshFuzzyConnectedMapEngine {
    using CThreshFuzzyConnectedMapEngine::conv2d;
};

Eigen::MatrixXd kernelsRandomImage(Eigen::Index rows, Eigen::Index cols, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> grey(0.0, 255.0);
    Eigen::MatrixXd image(rows, cols);
    for (Eigen::Index j = 0; j < cols; ++j)
        for (Eigen::Index i = 0; i < rows; ++i)
            image(i, j) = grey(random);
    return image;
}

TEST(FollicleImageKernels, DecimateTruncatesTwiceAndKeepsLeftoverRowsApart)
{
    // 4 x 3 by 2: the bottom row is the last input row's horizontal means.
    const std::vector<uint8_t> image = {10, 20, 30, 41, //
                                        12, 22, 32, 43, //
                                        100, 201, 7, 8};
    std::vector<int> out;
    int w = -1, h = -1;
    FollicleImageKernels::DecimateImg(2, image.data(), 4, 3, out, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    // Column means of rows 0-1: 11, 21, 31, 42; then pairs: 16, 36.
    // Row 2 alone: (100 + 201) / 2 = 150, (7 + 8) / 2 = 7.
    EXPECT_EQ(out, (std::vector<int>{16, 36, 150, 7}));

    const std::vector<uint8_t> block = {1, 2, 2, 2};
    FollicleImageKernels::DecimateImg(2, block.data(), 2, 2, out, w, h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 1); // (1 + 2) / 2 = 1 and (2 + 2) / 2 = 2, then (1 + 2) / 2 = 1

    // Leftover columns at the right form one more pixel of their own mean.
    const std::vector<uint8_t> wide = {3, 5, 7, 9, 11};
    FollicleImageKernels::DecimateImg(2, wide.data(), 5, 1, out, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(out, (std::vector<int>{4, 8, 11}));

    FollicleImageKernels::DecimateImg(0, wide.data(), 5, 1, out, w, h);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(FollicleImageKernels, Conv2dLeavesBordersZeroAndNormalisesBySum)
{
    const Eigen::MatrixXd image = kernelsRandomImage(12, 10, 7);
    const Eigen::MatrixXd ones = Eigen::MatrixXd::Ones(3, 3);
    const Eigen::MatrixXd mean = FollicleImageKernels::conv2d(image, ones);
    ASSERT_EQ(mean.rows(), 12);
    ASSERT_EQ(mean.cols(), 10);
    for (Eigen::Index j = 0; j < 10; ++j)
        for (Eigen::Index i = 0; i < 12; ++i) {
            const bool border = i < 3 || i >= 9 || j < 3 || j >= 7;
            if (border)
                EXPECT_EQ(mean(i, j), 0.0) << i << "," << j;
            else // top-left anchored, not centred
                EXPECT_NEAR(mean(i, j), image.block(i, j, 3, 3).mean(), 1e-9) << i << "," << j;
        }

    // A kernel of sum 0 gives the plain correlation; the kernel is not flipped.
    Eigen::MatrixXd edge = Eigen::MatrixXd::Zero(3, 3);
    edge(0, 0) = 1.0;
    edge(2, 2) = -1.0;
    const Eigen::MatrixXd diff = FollicleImageKernels::conv2d(image, edge);
    EXPECT_DOUBLE_EQ(diff(4, 5), image(4, 5) - image(6, 7));

    // An empty kernel divides by 1 and leaves everything 0 inside no border.
    EXPECT_TRUE(FollicleImageKernels::conv2d(image, Eigen::MatrixXd()).isZero());

    // The Gaussian sums to 1: a flat image stays flat inside the border.
    const Eigen::MatrixXd flat = FollicleImageKernels::GausissainFilt(Eigen::MatrixXd::Constant(9, 9, 50.0));
    EXPECT_NEAR(flat(4, 4), 50.0, 1e-9);
    EXPECT_EQ(flat(2, 4), 0.0);
}

TEST(FollicleImageKernels, FuzzyStagesShareTheSameCorrelation)
{
    const Eigen::MatrixXd image = kernelsRandomImage(40, 33, 11);
    Eigen::MatrixXd k5(5, 4);
    k5.setRandom();
    for (const Eigen::MatrixXd& kernel : {Eigen::MatrixXd(FollicleImageKernels::gaussianKernel()), k5,
                                          Eigen::MatrixXd(Eigen::MatrixXd::Ones(3, 3))}) {
        const Eigen::MatrixXd expected = FollicleImageKernels::conv2d(image, kernel);
        EXPECT_TRUE(CFuzzyRegionGrow::conv2d(image, kernel).isApprox(expected, 1e-12));
        EXPECT_LT((KernelsThreshConv::conv2d(image, kernel) - expected).cwiseAbs().maxCoeff(), 1e-9);
    }
}

TEST(FollicleImageKernels, ResizeNearestTakesTheCentresOfTheBlocks)
{
    std::vector<uint8_t> a(25), b(25);
    for (int i = 0; i < 25; ++i) {
        a[std::size_t(i)] = uint8_t(i);
        b[std::size_t(i)] = uint8_t(100 + i);
    }
    std::vector<uint8_t> outA, outB;
    int w = 0, h = 0;
    FollicleImageKernels::ResizeImgNearest(0.5, a.data(), b.data(), 5, 5, outA, outB, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    // Rows and columns 1 and 3 of the source.
    EXPECT_EQ(outA, (std::vector<uint8_t>{6, 8, 16, 18}));
    EXPECT_EQ(outB, (std::vector<uint8_t>{106, 108, 116, 118}));

    // A scale that leaves less than one pixel still yields one, from inside.
    FollicleImageKernels::ResizeImgNearest(0.1, a.data(), b.data(), 5, 5, outA, outB, w, h);
    ASSERT_EQ(w, 1);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(outA, (std::vector<uint8_t>{24}));
    EXPECT_EQ(outB, (std::vector<uint8_t>{124}));
}

} // namespace
