#include "commonui/MatrixFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << what << " at " << i;
}

} // namespace

TEST(MatrixFunctions, Results)
{
    std::vector<double> rotation(9);
    MAT_GenerateRotationMatrix(0, 0, 900, rotation.data());
    expectNear(rotation, {0, -1, 0, 1, 0, 0, 0, 0, 1}, "quarter turn");

    std::vector<double> inverse(4);
    std::vector<double> b = {2, 4};
    const std::vector<double> diagonal = {2, 0, 0, 4};
    EXPECT_TRUE(MAT_InvertMatrix(diagonal.data(), 2, b.data(), inverse.data()));
    expectNear(inverse, {0.5, 0, 0, 0.25}, "inverse of a diagonal");
    expectNear(b, {1, 1}, "solution for a diagonal");
    expectNear(diagonal, {2, 0, 0, 4}, "the input stays");

    const std::vector<double> rows = {1, 0, 1, 1, 1, 2};
    const std::vector<double> y = {1, 3, 5};
    std::vector<double> line(2);
    MAT_LeastSquares(rows.data(), 3, 2, y.data(), line.data());
    expectNear(line, {1, 2}, "straight line fit");

    std::vector<double> product(9);
    std::vector<double> identity(9);
    MAT_MakeIdentity(identity.data(), 3);
    expectNear(identity, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "identity");
    // Collapses every point onto (5, -3).
    const std::vector<double> collapse = {0, 0, 5, 0, 0, -3, 0, 0, 1};
    const double corners[4][3] = {{0, 0, 1}, {10, 0, 1}, {10, 20, 1}, {0, 20, 1}};
    double box[4] = {};
    MAT_Transform(&box[0], &box[1], &box[2], &box[3], corners[0], corners[1], corners[2], corners[3], identity.data(),
                  collapse.data(), product.data());
    expectNear({box[0], box[1], box[2], box[3]}, {5, 5, -3, -3}, "box of a point");
    expectNear(product, collapse, "product of identity and transform");

    // A turn by 90 degrees and a shift: the box of the turned rectangle.
    MAT_GenerateRotationMatrix(100, 50, 900, rotation.data());
    MAT_Transform(&box[0], &box[1], &box[2], &box[3], corners[0], corners[1], corners[2], corners[3],
                  rotation.data(), identity.data(), product.data());
    expectNear({box[0], box[1], box[2], box[3]}, {100, 80, 60, 50}, "box of a turned rectangle");
}

TEST(MatrixFunctions, ZeroPivotIsSwappedFromALowerRow)
{
    struct Case {
        const char* what;
        std::vector<double> a, b, inverse, x;
    };
    const std::vector<Case> cases = {
        {"swap", {0, 1, 1, 0}, {3, 7}, {0, 1, 1, 0}, {7, 3}},
        {"zero pivot found late", {1, 2, 3, 2, 4, 7, 1, 3, 4}, {6, 13, 8}, {5, -1, -2, 1, -1, 1, -2, 1, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::size_t n = c.b.size();
        std::vector<double> inverse(n * n), b = c.b;
        CaptureStdout();
        EXPECT_TRUE(MAT_InvertMatrix(c.a.data(), static_cast<int>(n), b.data(), inverse.data())) << c.what;
        EXPECT_EQ(GetCapturedStdout(), "") << c.what;
        expectNear(inverse, c.inverse, c.what);
        expectNear(b, c.x, c.what);
    }
}

TEST(MatrixFunctions, MisuseIsPrintedAndChangesNothing)
{
    std::vector<double> m(6, 7.0);
    for (const auto& [row, column] : {std::pair{2, 0}, {-1, 0}, {0, 3}, {0, -1}}) {
        CaptureStdout();
        MAT_SetMatrixElement(row, column, 2, 3, m.data(), 1.0);
        EXPECT_EQ(GetCapturedStdout(), "\nERROR in SetMatrixElement() !\n") << row << "," << column;
    }
    expectNear(m, std::vector<double>(6, 7.0), "refused writes");
    MAT_SetMatrixElement(1, 2, 2, 3, m.data(), 1.0);
    EXPECT_EQ(m[5], 1.0);

    const std::vector<double> a = {1, 2, 3, 4};
    const std::vector<double> v = {1, 1, 1};
    std::vector<double> out(2);
    CaptureStdout();
    MAT_MatrixVectorProduct(a.data(), 2, 2, v.data(), 3, out.data());
    EXPECT_EQ(GetCapturedStdout(), "\nMatrix vector product incorrect sizes\n");
    expectNear(out, {3, 7}, "sums over the columns");

    const std::vector<double> singular = {1, 2, 2, 4};
    std::vector<double> inverse(4, 9.0), b = {1, 1};
    CaptureStdout();
    EXPECT_FALSE(MAT_InvertMatrix(singular.data(), 2, b.data(), inverse.data()));
    EXPECT_NE(GetCapturedStdout().find("singular"), std::string::npos);
    expectNear(inverse, {9, 9, 9, 9}, "untouched inverse");
    expectNear(b, {1, 1}, "untouched b");
    for (double value : inverse)
        EXPECT_TRUE(std::isfinite(value));
}
