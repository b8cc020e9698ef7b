/*
 * Checks polynomial fits made by AddItem and Compute and read through YLookup. The points and the
 * fitted curve are separate state: adding a point leaves the curve alone, Compute replaces it, and
 * Reset drops both. YLookup gives 0 while there is no fit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sysutil/LogLineCapture.h"
#include "widgets/CPolynomialRegression.h"

TEST(PolynomialRegressionTest, FitsLinesMeansAndParabolas) {
    CPolynomialRegression line;
    for (double x : {0.0, 1.0, 2.0})
        line.AddItem(x, 2 * x + 1);
    line.Compute(1);
    EXPECT_NEAR(line.YLookup(10), 21.0, 1e-9);
    EXPECT_NEAR(line.YLookup(0), 1.0, 1e-9); // constant term
    EXPECT_NEAR(line.YLookup(1) - line.YLookup(0), 2.0, 1e-9); // slope

    CPolynomialRegression mean;
    for (double y : {1.0, 2.0, 6.0})
        mean.AddItem(y * 3, y);
    mean.Compute(0);
    // Order 0 ignores x and gives the mean of y: (1 + 2 + 6) / 3 = 3.
    EXPECT_NEAR(mean.YLookup(123.0), 3.0, 1e-12);

    CPolynomialRegression parabola;
    for (double x : {-2.0, -1.0, 0.0, 1.0, 3.0})
        parabola.AddItem(x, x * x);
    parabola.Compute(2);
    EXPECT_NEAR(parabola.YLookup(0), 0.0, 1e-9);
    EXPECT_NEAR(parabola.YLookup(1), 1.0, 1e-9);
    EXPECT_NEAR(parabola.YLookup(-1), 1.0, 1e-9);
    EXPECT_NEAR(parabola.YLookup(5), 25.0, 1e-8);
}

TEST(PolynomialRegressionTest, NoFitBeforeComputeAfterResetOrFromEmptySet) {
    CPolynomialRegression fit;
    fit.AddItem(1, 5);
    fit.AddItem(2, 7);
    EXPECT_EQ(fit.GetItemCount(), 2);
    EXPECT_EQ(fit.YLookup(3), 0.0);
    fit.Compute(1);
    // The line through (1, 5) and (2, 7) is 2x + 3, which gives 9 at 3.
    EXPECT_NEAR(fit.YLookup(3), 9.0, 1e-9);
    // Points added after the fit wait for the next Compute.
    fit.AddItem(3, 100);
    EXPECT_NEAR(fit.YLookup(3), 9.0, 1e-9);
    EXPECT_EQ(fit.GetItemCount(), 3);
    fit.Reset();
    EXPECT_EQ(fit.GetItemCount(), 0);
    EXPECT_EQ(fit.YLookup(3), 0.0);
    fit.Compute(2);
    EXPECT_EQ(fit.YLookup(3), 0.0);
}

TEST(PolynomialRegressionTest, RepeatedXValuesGiveNoFit) {
    // Two distinct x values cannot fix a parabola; a previous fit is dropped.
    CPolynomialRegression fit;
    fit.AddItem(0, 0);
    fit.AddItem(1, 1);
    fit.AddItem(2, 4);
    fit.Compute(2);
    EXPECT_NEAR(fit.YLookup(3), 9.0, 1e-9);
    fit.Reset();
    for (double x : {1.0, 1.0, 2.0, 2.0})
        fit.AddItem(x, x);
    // A parabola needs three distinct x values and these four points have two, so the fit is
    // logged as singular and lookups give 0.
    const auto lines = LogLineCapture::during([&] { fit.Compute(2); });
    EXPECT_EQ(linesWith(lines, L"Polynomial fit of order 2 from 4 points is singular").size(), 1u);
    EXPECT_EQ(fit.YLookup(3), 0.0);
    EXPECT_TRUE(std::isfinite(fit.YLookup(1)));

    CPolynomialRegression single;
    single.AddItem(4, 1);
    single.AddItem(4, 3);
    single.Compute(1);
    EXPECT_EQ(single.YLookup(4), 0.0);
    // The points outlive the failed line fit, and order 0 needs no distinct x values: (1 + 3) / 2
    // = 2.
    single.Compute(0);
    EXPECT_NEAR(single.YLookup(4), 2.0, 1e-12);
}
