#include "foundation/CValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using U = CValue;

namespace {

void expectValue(const CValue& value, double expected, CValue::UnitType unit)
{
    EXPECT_EQ(value.getUnit(), unit);
    EXPECT_NEAR(value.getValue(), expected, 1e-9 * std::fabs(expected));
}

}  // namespace

TEST(ValueArithmetic, SumsTakeTheFirstKnownUnit)
{
    expectValue(CValue(3, U::UNIT_NONE) + CValue(2, U::UNIT_MM), 5, U::UNIT_MM);
    expectValue(CValue(2, U::UNIT_MM) + CValue(3, U::UNIT_NONE), 5, U::UNIT_MM);
    expectValue(CValue(1, U::UNIT_CM) + CValue(5, U::UNIT_MM), 1.5, U::UNIT_CM);
    expectValue(CValue(1, U::UNIT_CM) - CValue(5, U::UNIT_MM), 0.5, U::UNIT_CM);

    CValue sum;
    sum += CValue(4.0, U::UNIT_KG);
    sum -= CValue(500.0, U::UNIT_G);
    expectValue(sum, 3.5, U::UNIT_KG);
}

TEST(ValueArithmetic, ProductsAndQuotientsFindTheirUnit)
{
    expectValue(CValue(2, U::UNIT_CM) * CValue(3, U::UNIT_CM), 600, U::UNIT_MM2);
    expectValue(CValue(10, U::UNIT_MM) / CValue(2, U::UNIT_MS), 5000, U::UNIT_MM_S);
    expectValue(CValue(1, U::UNIT_NONE) / CValue(2, U::UNIT_MS), 0.5, U::UNIT_KHZ);
    expectValue(CValue(4, U::UNIT_MM) / CValue(2, U::UNIT_MM), 2, U::UNIT_NONE);
    expectValue(CValue(2, U::UNIT_MM) * CValue(3, U::UNIT_S), 6000, U::UNIT_NONE);
    // 3 cm/s times 2 s is 6 cm = 60 mm.
    expectValue(CValue(3, U::UNIT_CM_S) * CValue(2, U::UNIT_S), 60, U::UNIT_MM);
    // 1 ml/s over 1 cm^2 is 1 cm/s = 10 mm/s.
    expectValue(CValue(1, U::UNIT_ML_S) / CValue(1, U::UNIT_CM2), 10, U::UNIT_MM_S);
    // 60 bpm is 1 Hz, i.e. 0.001 kHz.
    expectValue(CValue(60, U::UNIT_BPM) * CValue(1, U::UNIT_NONE), 0.001, U::UNIT_KHZ);

    CValue product(2.0, U::UNIT_M);
    product *= CValue(0.5, U::UNIT_M);
    expectValue(product, 1e6, U::UNIT_MM2);

    CValue byZero(1.0, U::UNIT_MM);
    byZero /= CValue(0.0, U::UNIT_MM);
    EXPECT_TRUE(std::isinf(byZero.getValue()));
}

TEST(ValueArithmetic, SquareRootsHalveTheUnit)
{
    expectValue(CValue(4, U::UNIT_CM2).sqrt(), 20, U::UNIT_MM);
    expectValue(CValue(9, U::UNIT_MM2).sqrt(), 3, U::UNIT_MM);
    expectValue(CValue(16, U::UNIT_NONE).sqrt(), 4, U::UNIT_NONE);
}

TEST(ValueArithmetic, NegationAndAbsoluteValueWorkInPlace)
{
    CValue value(2.5, U::UNIT_MM);
    -value;
    EXPECT_EQ(value.getValue(), -2.5);
    EXPECT_EQ(value.abs().getValue(), 2.5);
    EXPECT_EQ(value.getUnit(), U::UNIT_MM);
}

TEST(ValueArithmetic, AssignmentAndSettersKeepTheOtherMember)
{
    CValue value(1.0, U::UNIT_CM);
    value = 7;
    expectValue(value, 7, U::UNIT_CM);
    value = 2.5f;
    expectValue(value, 2.5, U::UNIT_CM);
    value.setUnit(U::UNIT_MM);
    expectValue(value, 2.5, U::UNIT_MM);
    value.setUnit(L"kHz");
    expectValue(value, 2.5, U::UNIT_KHZ);
    value.setUnit(L"nonsense");
    EXPECT_EQ(value.getUnit(), U::UNIT_UNKNOWN);
    EXPECT_EQ(CValue().getUnit(), U::UNIT_NONE);
    EXPECT_EQ(CValue().getValue(), 0.0);
}

TEST(ValueComparison, ConvertsAndUsesTheTolerance)
{
    EXPECT_TRUE(CValue(1, U::UNIT_CM) == CValue(10, U::UNIT_MM));
    EXPECT_FALSE(CValue(1, U::UNIT_CM) != CValue(10, U::UNIT_MM));
    EXPECT_TRUE(CValue(1, U::UNIT_CM) <= CValue(10, U::UNIT_MM));
    EXPECT_TRUE(CValue(1, U::UNIT_CM) >= CValue(10, U::UNIT_MM));
    EXPECT_TRUE(CValue(1, U::UNIT_CM) < CValue(11, U::UNIT_MM));
    EXPECT_TRUE(CValue(1, U::UNIT_CM) > CValue(9, U::UNIT_MM));

    // Units that do not convert are never equal, but order by their numbers.
    const CValue cm(1, U::UNIT_CM);
    const CValue s(1, U::UNIT_S);
    EXPECT_FALSE(cm == s);
    EXPECT_TRUE(cm != s);
    EXPECT_FALSE(cm < s);
    EXPECT_FALSE(cm > s);
    EXPECT_TRUE(cm < CValue(2, U::UNIT_S));

    const CValue a(1.0, U::UNIT_MM);
    const CValue b(1.0 + 1e-13, U::UNIT_MM);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b > a);
    EXPECT_TRUE(a <= b && a >= b);

    const CValue c(1.0 + 1e-9, U::UNIT_MM);
    EXPECT_TRUE(a < c);
    EXPECT_FALSE(a >= c);
}

TEST(ValueRounding, HalvesAwayFromZeroAndTruncationTowardZero)
{
    struct Case {
        double value;
        int rounded;
        int truncated;
    };
    const Case cases[] = {
        {2.5, 3, 2},   {-2.5, -3, -2}, {-0.4, 0, 0},  {0.49999999999999994, 0, 0},
        {1.7, 2, 1},   {-1.7, -2, -1}, {0.0, 0, 0},   {1e20, INT_MAX, INT_MAX},
        {-1e20, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        const CValue value(c.value, U::UNIT_MM);
        EXPECT_EQ(value.round(), c.rounded) << c.value;
        EXPECT_EQ(value.truncate(), c.truncated) << c.value;
    }
    EXPECT_EQ(CValue(std::numeric_limits<double>::quiet_NaN(), U::UNIT_MM).round(), 0);
}
