/*
 * Checks a filter model built from IIR coefficients in two forms that must agree: a matrix applied
 * to a whole record, and a recursion that runs sample by sample. SetCoefficients builds F, Q, G, B
 * and C, and GetFilterMatrix gives a matrix whose output has no part along the columns of B, the
 * responses to an initial state. For the recursion, ComputeInitState first fits a state to the
 * record and filter then starts from it.
 */
#include "imgchain/CSPMatrixFilter.h"
#include "imgchain/DopplerProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// For a given order, b holds order + 1 values and a holds order values, the two counts passed to
// the double-precision SetCoefficients.
struct Coefficients
{
    std::vector<double> b, a; // a without a0
};

// Real poles inside |z| < 0.9 and a random numerator: always stable.
Coefficients randomStable(int order, std::mt19937& gen)
{
    std::uniform_real_distribution<double> pole(-0.9, 0.9), coef(-1.0, 1.0);
    std::vector<double> a = {1.0};
    for (int i = 0; i < order; ++i) {
        const double p = pole(gen);
        a.push_back(0.0);
        // Multiplies the polynomial by (1 - p z^-1) in place. Running j downward keeps a[j - 1] at
        // its old value until it has been used: poles 0.5 and 0.2 turn {1, -0.5, 0} into {1, -0.7,
        // 0.1}.
        for (std::size_t j = a.size() - 1; j >= 1; --j)
            a[j] -= p * a[j - 1];
    }
    Coefficients c{std::vector<double>(order + 1), std::vector<double>(a.begin() + 1, a.end())};
    for (double& b : c.b)
        b = coef(gen);
    return c;
}

double largestAbs(const Eigen::MatrixXd& m)
{
    // Eigen's maxCoeff must not be called on an empty matrix, so that case counts as 0.
    return m.size() ? m.cwiseAbs().maxCoeff() : 0.0;
}
} // namespace

TEST(StateSpaceMatrixFilter, FirstOrderModel)
{
    CSPMatrixFilter f(4);
    const double b[2] = {1.0, -1.0}, a1 = -0.5;
    // With one state, F = -a1 = 0.5 and G = b1 - a1 * b0 = -1 + 0.5 = -0.5.
    ASSERT_TRUE(f.SetCoefficients(2, b, 1, &a1));
    EXPECT_EQ(f.GetF(), Eigen::MatrixXd::Constant(1, 1, 0.5));
    EXPECT_EQ(f.GetQ(), Eigen::VectorXd::Constant(1, 1.0));
    EXPECT_EQ(f.GetG(), Eigen::VectorXd::Constant(1, -0.5));

    const Eigen::MatrixXd& C = f.GetC();
    const Eigen::MatrixXd& B = f.GetB();
    for (int i = 0; i < 4; ++i) {
        // Diagonal d holds the impulse response 1, -0.5, -0.25, -0.125.
        const double h[4] = {1.0, -0.5, -0.25, -0.125};
        // Output i depends only on inputs up to i, so the entries above the diagonal are 0. The
        // values are sums of powers of two, which doubles hold exactly, hence the exact
        // comparison.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(C(i, j), j <= i ? h[i - j] : 0.0) << i << " " << j;
        EXPECT_DOUBLE_EQ(B(i, 0), -0.5 * std::pow(0.5, i));
    }
}

TEST(StateSpaceMatrixFilter, FilterMatrixIsOrthogonalToTheStateDirections)
{
    std::mt19937 gen(7);
    for (int order = 1; order <= 4; ++order) {
        // N equal to the order makes B square. If B has full rank, the projection then leaves
        // almost nothing, so the tolerance below is scaled by C and not by the result.
        for (int N : {order, order + 1, 8, 16}) {
            SCOPED_TRACE(::testing::Message() << "order " << order << " N " << N);
            const Coefficients c = randomStable(order, gen);
            CSPMatrixFilter f(N);
            ASSERT_TRUE(f.SetCoefficients(order + 1, c.b.data(), order, c.a.data()));
            // Held by value, so the second call below is compared with a copy and not with itself.
            const Eigen::MatrixXd first = f.GetFilterMatrix();
            EXPECT_LT(largestAbs(f.GetB().transpose() * first), 1e-10 * (1 + largestAbs(f.GetC())));
            EXPECT_EQ(f.GetFilterMatrix(), first); // recomputed, and the same
        }
    }
}

TEST(StateSpaceMatrixFilter, RecursionFromTheInitialStateMatchesTheMatrix)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> sample(-50, 50);
    for (int order : {1, 3, 5}) {
        const int N = 12;
        const Coefficients c = randomStable(order, gen);
        CSPMatrixFilter f(N);
        ASSERT_TRUE(f.SetCoefficients(order + 1, c.b.data(), order, c.a.data()));
        // The record runs four samples past the N that the state is fitted to. The recursion goes
        // through all of them, but the matrix covers only the first N, so only those are compared.
        std::vector<double> record(N + 4), out(N + 4);
        for (double& x : record)
            x = sample(gen);

        ASSERT_TRUE(f.ComputeInitState(record, N));
        ASSERT_TRUE(f.filter(record, N + 4, out));
        // The recursion yields C x + B s for a starting state s. It equals the matrix result when
        // s is the least-squares fit that makes those N outputs smallest.
        const Eigen::VectorXd expected =
            f.GetFilterMatrix() * Eigen::Map<const Eigen::VectorXd>(record.data(), N);
        for (int k = 0; k < N; ++k)
            EXPECT_NEAR(out[k], expected(k), 1e-9 * (1 + expected.cwiseAbs().maxCoeff())) << order << " " << k;
    }
}

TEST(StateSpaceMatrixFilter, SinglePrecisionFormTakesBothCoefficientSetsWithA0)
{
    const std::vector<float> b = {0.5f, -1.0f, 0.5f}, a = {1.0f, -0.6f, 0.25f};
    const std::vector<double> bd = {0.5, -1.0, 0.5}, a1 = {-0.6, 0.25};
    CSPMatrixFilter single(6), twice(6);
    // Here the last argument is the order, and both arrays hold three values including a0. The
    // double form takes the two counts and leaves a0 out.
    ASSERT_TRUE(single.SetCoefficients(b.data(), a.data(), 2));
    ASSERT_TRUE(twice.SetCoefficients(3, bd.data(), 2, a1.data()));
    // Of the coefficients only -0.6 has no exact float form; it is off by about 2e-8, which the
    // tolerance allows for.
    EXPECT_LT(largestAbs(single.GetFilterMatrix() - twice.GetFilterMatrix()), 1e-6);
}

TEST(StateSpaceMatrixFilter, RefusesWhatItCannotModel)
{
    const std::vector<double> b = {1.0, -1.0, 0.3}, a1 = {-0.5, 0.1};

    CSPMatrixFilter orderZero(8);
    EXPECT_FALSE(orderZero.SetCoefficients(3, b.data(), 0, a1.data()));
    EXPECT_EQ(orderZero.GetNumerator(), b); // replaced all the same
    EXPECT_EQ(orderZero.GetFilterMatrix().size(), 0);
    std::vector<double> out(8);
    EXPECT_FALSE(orderZero.filter(b, 3, out));

    CSPMatrixFilter shortNumerator(8);
    EXPECT_FALSE(shortNumerator.SetCoefficients(2, b.data(), 2, a1.data())); // needs b0..b2
    CSPMatrixFilter noSamples(0);
    EXPECT_FALSE(noSamples.SetCoefficients(3, b.data(), 2, a1.data()));

    CSPMatrixFilter ok(8);
    ASSERT_TRUE(ok.SetCoefficients(3, b.data(), 2, a1.data()));
    const std::vector<double> record(8, 1.0);
    std::vector<double> tooShort(5);
    // The model is fixed at 8 samples, so a count of 7 is refused, as are a record and an output
    // with room for only 5 values.
    EXPECT_FALSE(ok.ComputeInitState(record, 7));
    EXPECT_FALSE(ok.ComputeInitState(tooShort, 8));
    EXPECT_FALSE(ok.filter(record, 8, tooShort));
}

TEST(StateSpaceMatrixFilter, RankDeficientStateStaysFinite)
{
    // More states than samples, and a pure gain (numerator = b0 times the
    // denominator, so G = 0): B^T B has no inverse in either case.
    std::mt19937 gen(3);
    const Coefficients c = randomStable(4, gen);
    // Two samples and four states make B 2 x 4, so the 4 x 4 product B^T B has rank 2 at most.
    CSPMatrixFilter few(2);
    ASSERT_TRUE(few.SetCoefficients(5, c.b.data(), 4, c.a.data()));
    const Eigen::MatrixXd m = few.GetFilterMatrix();
    EXPECT_TRUE(m.allFinite());
    EXPECT_LT(largestAbs(few.GetB().transpose() * m), 1e-10);

    const std::vector<double> b = {2.0, -1.0, 0.5}, a1 = {-0.5, 0.25};
    CSPMatrixFilter gain(6);
    ASSERT_TRUE(gain.SetCoefficients(3, b.data(), 2, a1.data()));
    EXPECT_TRUE(gain.GetFilterMatrix().isApprox(2.0 * Eigen::MatrixXd::Identity(6, 6)));
    // With B = 0 every state fits equally well; the expected choice is the smallest one, zero.
    ASSERT_TRUE(gain.ComputeInitState(std::vector<double>(6, 3.0), 6));
    EXPECT_EQ(gain.GetState(), Eigen::VectorXd::Zero(2));
}

TEST(StateSpaceMatrixFilter, SteepHighOrderWallFiltersStayProjections)
{
    // An order-8 Butterworth high-pass at 0.02 of Nyquist: B^T B is singular
    // to working precision, yet the matrix must still remove every state
    // direction and the recursion must still follow it.
    struct Case
    {
        int order;
        // The tolerance is an absolute bound on the gap between recursion and matrix; the
        // projection check has its own bound.
        double cutoff, recursionTolerance;
    };
    // The state that cancels a clutter of 180 runs to 1e13 in the canonical
    // form of the steepest filter, which bounds how closely the recursion can
    // follow the matrix there.
    for (const auto& [order, cutoff, tolerance] : {Case{8, 0.02, 0.05}, Case{8, 0.1, 1e-5}, Case{4, 0.02, 1e-5}}) {
        SCOPED_TRACE(::testing::Message() << "order " << order << " cut-off " << cutoff);
        std::vector<double> b(order + 1), a(order + 1);
        ASSERT_TRUE(DopplerProcessor::IIR_GenerateCoefs(order, b.data(), a.data(), 2.0, cutoff, 0.0, 0.0, 2, 0));
        const int N = 16;
        CSPMatrixFilter f(N);
        // The generated denominator starts with a0, which this form leaves out, hence the + 1.
        ASSERT_TRUE(f.SetCoefficients(order + 1, b.data(), order, a.data() + 1));
        const Eigen::MatrixXd m = f.GetFilterMatrix();
        // Rounding errors grow with the entries of B and C, so the bound scales with both.
        EXPECT_LT(largestAbs(f.GetB().transpose() * m), 1e-12 * largestAbs(f.GetB()) * largestAbs(f.GetC()));

        std::vector<double> record(N), out(N);
        for (int i = 0; i < N; ++i)
            record[i] = 100.0 + 5.0 * i + std::sin(2.5 * i); // clutter ramp plus flow
        ASSERT_TRUE(f.ComputeInitState(record, N));
        ASSERT_TRUE(f.filter(record, N, out));
        const Eigen::VectorXd expected = m * Eigen::Map<const Eigen::VectorXd>(record.data(), N);
        for (int k = 0; k < N; ++k)
            EXPECT_NEAR(out[k], expected(k), tolerance) << k;
    }
}
