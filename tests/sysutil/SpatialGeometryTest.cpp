#include "sysutil/CLine.h"
#include "sysutil/CPlane.h"
#include "sysutil/MathUtil.h"
#include "sysutil/XMatrix3by3.h"
#include "sysutil/XVector3by1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct FakePositionRecord {
    double x, y, z;
    double s[3][3];
};

void expectVectorNear(const XVector3by1& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

}  // namespace

TEST(SpatialVector, ToleranceAndSnapping)
{
    EXPECT_TRUE(XVector3by1(1e-13, 5, 0) == XVector3by1(0, 5, 0));
    EXPECT_TRUE(XVector3by1(1e-9, 5, 0) != XVector3by1(0, 5, 0));
    const XVector3by1 tiny = XVector3by1(1, 2, 3) * 1e-13;
    EXPECT_EQ(tiny.x, 0.0);
    EXPECT_EQ(tiny.y, 0.0);
    EXPECT_EQ(tiny.z, 0.0);
    EXPECT_TRUE(XVector3by1(2, 2, 2) == 2.0);

    EXPECT_TRUE(XVector3by1(1, 2, 3) / 0.0 == 0.0);
    EXPECT_TRUE(XVector3by1(1, 2, 3) / 1e-13 == 0.0);
    XVector3by1 v(1, 2, 3);
    v /= 0.0;
    EXPECT_EQ(v, XVector3by1(1, 2, 3));
    v /= 2.0;
    EXPECT_EQ(v, XVector3by1(0.5, 1, 1.5));

    EXPECT_EQ(v[3], 0.0);
    EXPECT_EQ(v(-1), 0.0);
    EXPECT_EQ(v(2), 1.5);
    v.set(3, 9.0);
    EXPECT_EQ(v, XVector3by1(0.5, 1, 1.5));
}

TEST(SpatialVector, Products)
{
    const XVector3by1 a(1, 2, 3);
    const XVector3by1 b(-2, 0.5, 4);
    EXPECT_DOUBLE_EQ(a.dot(b), 11.0);
    EXPECT_EQ(a.cross(b), XVector3by1(6.5, -10, 4.5));
    EXPECT_DOUBLE_EQ(a.norm2(), 14.0);
    EXPECT_DOUBLE_EQ(XVector3by1(3, 4, 0).Distance(XVector3by1()), 5.0);
    expectVectorNear(XVector3by1(0, 3, 4).normalize(), 0, 0.6, 0.8);
    EXPECT_TRUE(XVector3by1(1e-13, 0, 0).normalize() == 0.0);
    EXPECT_TRUE(a.parallel(a * -3.0));
    EXPECT_FALSE(a.parallel(b));

    expectVectorNear(XVector3by1(1, 0, 0).orthonormalize(XVector3by1(5, 2, 0)), 0, 1, 0);
    EXPECT_TRUE(XVector3by1(1, 0, 0).orthonormalize(XVector3by1(-4, 0, 0)) == 0.0);
    EXPECT_TRUE(XVector3by1().orthonormalize(XVector3by1(1, 0, 0)) == 0.0);

    // Spherical form: radius 2 at azimuth 90 and elevation 0 lies on y.
    expectVectorNear(XVector3by1(2.0, 90.0, 0.0, 123.0), 0, 2, 0);
    expectVectorNear(XVector3by1(2.0, 0.0, 90.0, 0.0), 0, 0, 2);
}

TEST(SpatialVector, TextForm)
{
    EXPECT_EQ(XVector3by1(1, 2.5, -3).toString(), L"(1.00 2.50 -3.00)");
    EXPECT_EQ(CLine(0, 0, 0, 0, 1, 0).toString(), L"(0.00 0.00 0.00)(0.00 1.00 0.00)");
    EXPECT_EQ(CPlane(0, 1, 0, -3).toString(), L"(0.00 1.00 0.00 -3.00)");
    EXPECT_EQ(XMatrix3by3().identity().toString(), L"(1.00 0.00 0.00, 0.00 1.00 0.00, 0.00 0.00 1.00)");
}

TEST(SpatialMatrix, ElementsAndProducts)
{
    const double rows[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    XMatrix3by3 m;
    m.assignByRow(rows);
    EXPECT_EQ(m(1, 2), 6.0);
    EXPECT_EQ(m(3, 0), 0.0);
    EXPECT_EQ(m(0, -1), 0.0);
    XMatrix3by3 byCol;
    byCol.assignByCol(rows);
    EXPECT_EQ(byCol, XMatrix3by3::transpose(m));

    // Row vector times matrix versus matrix times column vector.
    const XVector3by1 v(1, 0, -1);
    EXPECT_EQ(v * m, XVector3by1(-6, -6, -7));
    EXPECT_EQ(m * v, XVector3by1(-2, -2, -3));
    EXPECT_EQ(v.transform(m), m * v);

    XMatrix3by3 id;
    id.identity();
    EXPECT_EQ(m * id, m);
    m.set(3, 3, 99.0);
    m.setRow(0, XVector3by1(9, 9, 9));
    m.setCol(2, XVector3by1(0, 0, 0));
    EXPECT_EQ(m(0, 0), 9.0);
    EXPECT_EQ(m(0, 2), 0.0);
    EXPECT_TRUE(XMatrix3by3().isZero());
    EXPECT_FALSE(id.isZero());
}

TEST(SpatialMatrix, Rotations)
{
    expectVectorNear(XMatrix3by3().rotateZYX(90, 0, 0) * XVector3by1(1, 0, 0), 0, 1, 0);
    expectVectorNear(XMatrix3by3(0, 90, 0) * XVector3by1(1, 0, 0), 0, 0, -1);
    expectVectorNear(XMatrix3by3().rotateXYZ(0, 0, 90) * XVector3by1(1, 0, 0), 0, 1, 0);

    // constructRotationMatrix uses the transposed elementary rotations.
    XMatrix3by3 constructed;
    constructed.constructRotationMatrix(XVector3by1(10, 20, 30));
    const XMatrix3by3 rx(0, 0, 10);
    const XMatrix3by3 ry(0, 20, 0);
    const XMatrix3by3 rz(30, 0, 0);
    EXPECT_EQ(constructed, XMatrix3by3::transpose(rx * ry * rz));

    // A rotation's inverse is its transpose.
    const XMatrix3by3 r(12, -40, 75);
    EXPECT_EQ(XMatrix3by3::invert(r), XMatrix3by3::transpose(r));
}

TEST(SpatialMatrix, TrackerRecords)
{
    const FakePositionRecord record{1, 2, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    EXPECT_EQ(XVector3by1(record), XVector3by1(1, 2, 3));
    const XMatrix3by3 m(record);
    EXPECT_EQ(m(0, 1), 4.0);
    EXPECT_EQ(m(1, 0), 2.0);
    XVector3by1 v;
    v = record;
    EXPECT_EQ(v, XVector3by1(1, 2, 3));
}

TEST(SpatialMatrix, Offset)
{
    XMatrix3by3 m1;
    m1.identity();
    const double rows[9] = {2, 1, 0, 0, 3, 1, 1, 0, 4};
    XMatrix3by3 m2;
    m2.assignByRow(rows);
    const XVector3by1 t(1, 2, 3);
    const XVector3by1 q(5, -1, 2);
    // Choose p so that m1 t + p == m2 t + q.
    const XVector3by1 p = m2 * t + q - m1 * t;
    expectVectorNear(m1.offset(m2, p, q), 1, 2, 3);
    // A rotation minus the identity vanishes in its (0, 0) element here:
    // ordered elimination finds no solution.
    EXPECT_TRUE(m1.offset(XMatrix3by3(0, 0, 90), p, q) == 0.0);
}

TEST(MatrixInversion, InvertsAndReportsSingularMatrices)
{
    double values[9] = {0, 2, 1, 1, 0, 0, 3, 1, 4};
    const double original[9] = {0, 2, 1, 1, 0, 0, 3, 1, 4};
    ASSERT_TRUE(MathUtil::invert(values, 3));
    // values * original must be the identity.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += values[3 * r + k] * original[3 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12);
        }
    }

    double four[16] = {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6};
    const double fourOriginal[16] = {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 5, 1, 2, 0, 1, 6};
    ASSERT_TRUE(MathUtil::invert(four, 4));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += four[4 * r + k] * fourOriginal[4 * k + c];
            EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12);
        }
    }

    double singular[9] = {1, 2, 3, 2, 4, 6, 1, 1, 1};
    EXPECT_FALSE(MathUtil::invert(singular, 3));
    EXPECT_EQ(singular[4], 4.0);  // left as it was
    EXPECT_FALSE(MathUtil::invert(nullptr, 3));

    XMatrix3by3 flat;
    flat.assignByRow(singular);
    bool inverted = true;
    flat.invert(&inverted);
    EXPECT_FALSE(inverted);
    EXPECT_EQ(flat(1, 2), 6.0);
}

TEST(SpatialPlane, DistancesAndProjections)
{
    const CPlane plane(XVector3by1(0, 0, 0), XVector3by1(1, 0, 0), XVector3by1(0, 1, 0));
    EXPECT_EQ(plane.normal(), XVector3by1(0, 0, 1));
    EXPECT_EQ(plane.d, 0.0);
    EXPECT_TRUE(plane.isValid());
    EXPECT_DOUBLE_EQ(plane.SignedDistanceToPoint(XVector3by1(0, 0, 5)), 5.0);
    EXPECT_EQ(plane.ProjectPoint(XVector3by1(0, 0, 5)), XVector3by1(0, 0, 0));

    const CPlane tilted(0, 3, 4, -10);
    EXPECT_DOUBLE_EQ(tilted.SignedDistanceToPoint(XVector3by1()), -2.0);
    expectVectorNear(tilted.unitNormal(), 0, 0.6, 0.8);
    EXPECT_NEAR(tilted.SignedDistanceToPoint(tilted.ProjectPoint(XVector3by1(7, 1, 9))), 0.0, 1e-12);

    CPlane empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.SignedDistanceToPoint(XVector3by1(1, 2, 3)), 0.0);
    EXPECT_EQ(empty.ProjectPoint(XVector3by1(1, 2, 3)), XVector3by1(1, 2, 3));
    CPlane reset = tilted;
    reset.Reset();
    EXPECT_EQ(reset, empty);
}

TEST(SpatialLine, CrossingsAndAngles)
{
    const CLine line(XVector3by1(0, 1, 0), XVector3by1(0, 1, 0));
    const CPlane plane(0, 1, 0, -3);
    const auto crossing = line.Intersect(plane);
    ASSERT_TRUE(crossing.has_value());
    EXPECT_EQ(*crossing, XVector3by1(0, 3, 0));
    EXPECT_DOUBLE_EQ(line.AngleInRadian(plane), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(plane.AngleInRadian(line), std::numbers::pi / 2);

    // A line without a y component still crosses a plane it is not parallel to.
    const CLine flat(XVector3by1(0, 5, 0), XVector3by1(1, 0, 1));
    const auto flatCrossing = flat.Intersect(CPlane(1, 0, 0, -2));
    ASSERT_TRUE(flatCrossing.has_value());
    EXPECT_EQ(*flatCrossing, XVector3by1(2, 5, 2));

    // A line parallel to the plane has no crossing.
    const CLine parallel(XVector3by1(0, 0, 0), XVector3by1(1, 0, 0));
    EXPECT_FALSE(parallel.Intersect(plane).has_value());
    EXPECT_FALSE(plane.Intersect(parallel).has_value());
    EXPECT_DOUBLE_EQ(parallel.AngleInRadian(plane), 0.0);
    EXPECT_FALSE(CLine().Intersect(plane).has_value());

    CLine byPoints;
    byPoints.SetPoints(XVector3by1(1, 1, 1), XVector3by1(2, 3, 4));
    EXPECT_EQ(byPoints, CLine(1, 1, 1, 1, 2, 3));
    byPoints.Reset();
    EXPECT_EQ(byPoints, CLine());
}

TEST(SpatialRotation, BetweenPairsOfAxes)
{
    const XVector3by1 a(1, 0, 0);
    const XVector3by1 b(0, 1, 0);
    const XVector3by1 a2(0, 1, 0);
    const XVector3by1 b2(-1, 0, 0);
    const XMatrix3by3 r = MathUtil::getRotationMatrix(a, a2, b, b2);
    EXPECT_EQ(r * a, a2);
    EXPECT_EQ(r * b, b2);
    EXPECT_EQ(r * a.cross(b), a2.cross(b2));

    XMatrix3by3 id;
    id.identity();
    EXPECT_EQ(MathUtil::getRotationMatrix(a, a2, XVector3by1(2, 0, 0), b2), id);
    EXPECT_EQ(MathUtil::getRotationMatrixByNormalization(a, a2, XVector3by1(-3, 0, 0), b2), id);

    // Unnormalized, non-perpendicular axes still give a proper rotation.
    const XMatrix3by3 n = MathUtil::getRotationMatrixByNormalization(XVector3by1(2, 0, 0), XVector3by1(0, 0, 5),
                                                                     XVector3by1(1, 1, 0), XVector3by1(0, 3, 1));
    expectVectorNear(n * XVector3by1(1, 0, 0), 0, 0, 1);
    expectVectorNear(n * XVector3by1(0, 1, 0), 0, 1, 0);
    EXPECT_EQ(XMatrix3by3::transpose(n) * n, id);
}
