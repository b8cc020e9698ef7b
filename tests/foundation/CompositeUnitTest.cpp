#include "foundation/CompositeUnit.h"

#include <gtest/gtest.h>

using U = CValue;

TEST(CompositeUnit, DefinitionCoefficientsOfEveryDefinedUnit)
{
    struct Row {
        CValue::UnitType unit;
        double coefficient;
    };
    // Each unit's size in the product of its prime units (mm, ms, days, g, ...).
    const Row rows[] = {
        {U::UNIT_UM, 0.001},     {U::UNIT_MM, 1},         {U::UNIT_CM, 10},
        {U::UNIT_M, 1000},       {U::UNIT_IN, 25.4},      {U::UNIT_FT, 304.8},
        {U::UNIT_US, 0.001},     {U::UNIT_MS, 1},         {U::UNIT_S, 1000},
        {U::UNIT_DAYS, 1},       {U::UNIT_WEEKS, 7},      {U::UNIT_UM2, 1e-6},
        {U::UNIT_MM2, 1},        {U::UNIT_CM2, 100},      {U::UNIT_M2, 1e6},
        {U::UNIT_CM3, 1000},     {U::UNIT_ML, 1000},      {U::UNIT_UM_S, 1e-6},
        {U::UNIT_MM_S, 0.001},   {U::UNIT_CM_S, 0.01},    {U::UNIT_M_S, 1},
        {U::UNIT_CM_S2, 1e-5},   {U::UNIT_M_S2, 0.001},   {U::UNIT_L_MIN, 1 / 0.06},
        {U::UNIT_ML_S, 1},       {U::UNIT_MMHG, 1},       {U::UNIT_PERCENT, 1},
        {U::UNIT_DPERCENT, 0.1}, {U::UNIT_RATIO, 100},    {U::UNIT_MDEG, 0.001},
        {U::UNIT_DEG, 1},        {U::UNIT_DEGC, 1},       {U::UNIT_DEGF, 1},
        {U::UNIT_DB, 1},         {U::UNIT_HZ, 0.001},     {U::UNIT_KHZ, 1},
        {U::UNIT_MHZ, 1000},     {U::UNIT_BPM, 1 / 60000.0}, {U::UNIT_G, 1},
        {U::UNIT_KG, 1000},      {U::UNIT_OZ, 28.3495231}, {U::UNIT_LBS, 453.59237},
        {U::UNIT_LBS_OZ, 453.59237}, {U::UNIT_NG_ML, 1e-9}, {U::UNIT_NG_ML2, 1e-9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "unit " << row.unit);
        EXPECT_NEAR(CompositeUnit(row.unit).getCoef(), row.coefficient, 1e-12 * row.coefficient);
    }
}

TEST(CompositeUnit, UnitsWithoutDefinitionAreDimensionless)
{
    for (CValue::UnitType unit : {U::UNIT_NONE, U::UNIT_NS, U::UNIT_DHZ, U::UNIT_VOLTS, U::UNIT_PA,
                                  U::UNIT_KPA, U::UNIT_UNKNOWN}) {
        CompositeUnit composite(unit);
        EXPECT_EQ(composite.getCoef(), 1.0);
        EXPECT_EQ(composite.dump(), "\n");
        EXPECT_EQ(composite.compact(), U::UNIT_NONE);
    }
}

TEST(CompositeUnit, EveryPrimeUnitCompactsToItself)
{
    for (CValue::UnitType prime : {U::UNIT_MM, U::UNIT_MS, U::UNIT_DAYS, U::UNIT_MM2, U::UNIT_CM3,
                                   U::UNIT_MM_S, U::UNIT_CM_S2, U::UNIT_ML_S, U::UNIT_MMHG,
                                   U::UNIT_PERCENT, U::UNIT_DEG, U::UNIT_DEGC, U::UNIT_DEGF, U::UNIT_DB,
                                   U::UNIT_KHZ, U::UNIT_G, U::UNIT_NG_ML, U::UNIT_NG_ML2}) {
        CompositeUnit composite(prime);
        EXPECT_EQ(composite.compact(), prime) << "unit " << prime;
    }
    // bpm shares kHz's exponents, and kHz comes first.
    CompositeUnit bpm(U::UNIT_BPM);
    EXPECT_EQ(bpm.compact(), U::UNIT_KHZ);
}

TEST(CompositeUnit, ProductsQuotientsAndRoots)
{
    CompositeUnit area = CompositeUnit(U::UNIT_CM) * CompositeUnit(U::UNIT_CM);
    EXPECT_DOUBLE_EQ(area.getCoef(), 100.0);
    EXPECT_EQ(area.dump(), "(2 2/1)\n");
    EXPECT_EQ(area.compact(), U::UNIT_MM2);

    CompositeUnit speed = CompositeUnit(U::UNIT_MM) / CompositeUnit(U::UNIT_MS);
    EXPECT_EQ(speed.compact(), U::UNIT_MM_S);

    CompositeUnit ratio = CompositeUnit(U::UNIT_MM) / CompositeUnit(U::UNIT_MM);
    EXPECT_EQ(ratio.dump(), "\n");
    EXPECT_EQ(ratio.compact(), U::UNIT_NONE);

    CompositeUnit lengthTimesTime = CompositeUnit(U::UNIT_MM) * CompositeUnit(U::UNIT_S);
    EXPECT_DOUBLE_EQ(lengthTimesTime.getCoef(), 1000.0);
    EXPECT_EQ(lengthTimesTime.compact(), U::UNIT_NONE);

    CompositeUnit root(U::UNIT_MM2);
    root.sqrt();
    EXPECT_DOUBLE_EQ(root.getCoef(), 1.0);
    EXPECT_EQ(root.dump(), "(2 1/1)\n");
    EXPECT_EQ(root.compact(), U::UNIT_MM);

    CompositeUnit halfPower(U::UNIT_MM);
    halfPower.sqrt();
    EXPECT_EQ(halfPower.dump(), "(2 1/2)\n");
    EXPECT_EQ(halfPower.compact(), U::UNIT_NONE);
    // Squaring the half power brings the length back.
    EXPECT_EQ((halfPower * halfPower).compact(), U::UNIT_MM);
}

TEST(CompositeUnit, DividingByItselfLeavesNothing)
{
    CompositeUnit speed(U::UNIT_CM_S2);
    // Through a reference, as Clang takes a plain division by itself for a slip: here it is the case tested.
    const CompositeUnit& same = speed;
    speed /= same;
    EXPECT_DOUBLE_EQ(speed.getCoef(), 1.0);
    EXPECT_EQ(speed.dump(), "\n");
}

TEST(CompositeUnit, DumpListsExponentsInPrimeOrder)
{
    EXPECT_EQ(CompositeUnit(U::UNIT_MM_S).dump(), "(2 1/1)(9 -1/1)\n");
    EXPECT_EQ(CompositeUnit(U::UNIT_NG_ML2).dump(), "(17 -2/1)(41 1/1)\n");
    EXPECT_EQ(CompositeUnit(U::UNIT_ML_S).dump(), "(2 3/1)(9 -1/1)\n");
}

TEST(CompositeUnit, EqualityIgnoresTheCoefficient)
{
    EXPECT_TRUE(CompositeUnit(U::UNIT_HZ) == CompositeUnit(U::UNIT_BPM));
    EXPECT_FALSE(CompositeUnit(U::UNIT_MM) == CompositeUnit(U::UNIT_MM2));
    EXPECT_FALSE(CompositeUnit(U::UNIT_MM) == CompositeUnit());

    CompositeUnit assigned;
    assigned = U::UNIT_CM;
    EXPECT_TRUE(assigned == CompositeUnit(U::UNIT_MM));
    EXPECT_DOUBLE_EQ(assigned.getCoef(), 10.0);
    const CompositeUnit& self = assigned;
    assigned = self;
    EXPECT_DOUBLE_EQ(assigned.getCoef(), 10.0);
}
