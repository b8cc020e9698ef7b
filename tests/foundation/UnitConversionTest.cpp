#include "foundation/CValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

struct ExpectedFactor {
    CValue::UnitType from;
    CValue::UnitType to;
    double factor;
};

// Factors between the units of each group, computed independently (exact
// fractions over SI units, 1 in = 25.4 mm, 1 ft = 12 in, 1 oz = 28.349523125 g,
// 1 lb = 453.59237 g) and rounded to double. The decihertz converts only to
// the hertz.
const ExpectedFactor kExpectedFactors[] = {
    {CValue::UNIT_UM, CValue::UNIT_MM, 0.001},
    {CValue::UNIT_UM, CValue::UNIT_CM, 0.0001},
    {CValue::UNIT_UM, CValue::UNIT_M, 1e-06},
    {CValue::UNIT_UM, CValue::UNIT_IN, 3.937007874015748e-05},
    {CValue::UNIT_UM, CValue::UNIT_FT, 3.2808398950131235e-06},
    {CValue::UNIT_MM, CValue::UNIT_UM, 1000.0},
    {CValue::UNIT_MM, CValue::UNIT_CM, 0.1},
    {CValue::UNIT_MM, CValue::UNIT_M, 0.001},
    {CValue::UNIT_MM, CValue::UNIT_IN, 0.03937007874015748},
    {CValue::UNIT_MM, CValue::UNIT_FT, 0.0032808398950131233},
    {CValue::UNIT_CM, CValue::UNIT_UM, 10000.0},
    {CValue::UNIT_CM, CValue::UNIT_MM, 10.0},
    {CValue::UNIT_CM, CValue::UNIT_M, 0.01},
    {CValue::UNIT_CM, CValue::UNIT_IN, 0.3937007874015748},
    {CValue::UNIT_CM, CValue::UNIT_FT, 0.03280839895013123},
    {CValue::UNIT_M, CValue::UNIT_UM, 1000000.0},
    {CValue::UNIT_M, CValue::UNIT_MM, 1000.0},
    {CValue::UNIT_M, CValue::UNIT_CM, 100.0},
    {CValue::UNIT_M, CValue::UNIT_IN, 39.37007874015748},
    {CValue::UNIT_M, CValue::UNIT_FT, 3.2808398950131235},
    {CValue::UNIT_IN, CValue::UNIT_UM, 25400.0},
    {CValue::UNIT_IN, CValue::UNIT_MM, 25.4},
    {CValue::UNIT_IN, CValue::UNIT_CM, 2.54},
    {CValue::UNIT_IN, CValue::UNIT_M, 0.0254},
    {CValue::UNIT_IN, CValue::UNIT_FT, 0.08333333333333333},
    {CValue::UNIT_FT, CValue::UNIT_UM, 304800.0},
    {CValue::UNIT_FT, CValue::UNIT_MM, 304.8},
    {CValue::UNIT_FT, CValue::UNIT_CM, 30.48},
    {CValue::UNIT_FT, CValue::UNIT_M, 0.3048},
    {CValue::UNIT_FT, CValue::UNIT_IN, 12.0},
    {CValue::UNIT_US, CValue::UNIT_MS, 0.001},
    {CValue::UNIT_US, CValue::UNIT_S, 1e-06},
    {CValue::UNIT_MS, CValue::UNIT_US, 1000.0},
    {CValue::UNIT_MS, CValue::UNIT_S, 0.001},
    {CValue::UNIT_S, CValue::UNIT_US, 1000000.0},
    {CValue::UNIT_S, CValue::UNIT_MS, 1000.0},
    {CValue::UNIT_DAYS, CValue::UNIT_WEEKS, 0.14285714285714285},
    {CValue::UNIT_WEEKS, CValue::UNIT_DAYS, 7.0},
    {CValue::UNIT_UM2, CValue::UNIT_MM2, 1e-06},
    {CValue::UNIT_UM2, CValue::UNIT_CM2, 1e-08},
    {CValue::UNIT_UM2, CValue::UNIT_M2, 1e-12},
    {CValue::UNIT_MM2, CValue::UNIT_UM2, 1000000.0},
    {CValue::UNIT_MM2, CValue::UNIT_CM2, 0.01},
    {CValue::UNIT_MM2, CValue::UNIT_M2, 1e-06},
    {CValue::UNIT_CM2, CValue::UNIT_UM2, 100000000.0},
    {CValue::UNIT_CM2, CValue::UNIT_MM2, 100.0},
    {CValue::UNIT_CM2, CValue::UNIT_M2, 0.0001},
    {CValue::UNIT_M2, CValue::UNIT_UM2, 1000000000000.0},
    {CValue::UNIT_M2, CValue::UNIT_MM2, 1000000.0},
    {CValue::UNIT_M2, CValue::UNIT_CM2, 10000.0},
    {CValue::UNIT_CM3, CValue::UNIT_ML, 1.0},
    {CValue::UNIT_ML, CValue::UNIT_CM3, 1.0},
    {CValue::UNIT_UM_S, CValue::UNIT_MM_S, 0.001},
    {CValue::UNIT_UM_S, CValue::UNIT_CM_S, 0.0001},
    {CValue::UNIT_UM_S, CValue::UNIT_M_S, 1e-06},
    {CValue::UNIT_MM_S, CValue::UNIT_UM_S, 1000.0},
    {CValue::UNIT_MM_S, CValue::UNIT_CM_S, 0.1},
    {CValue::UNIT_MM_S, CValue::UNIT_M_S, 0.001},
    {CValue::UNIT_CM_S, CValue::UNIT_UM_S, 10000.0},
    {CValue::UNIT_CM_S, CValue::UNIT_MM_S, 10.0},
    {CValue::UNIT_CM_S, CValue::UNIT_M_S, 0.01},
    {CValue::UNIT_M_S, CValue::UNIT_UM_S, 1000000.0},
    {CValue::UNIT_M_S, CValue::UNIT_MM_S, 1000.0},
    {CValue::UNIT_M_S, CValue::UNIT_CM_S, 100.0},
    {CValue::UNIT_CM_S2, CValue::UNIT_M_S2, 0.01},
    {CValue::UNIT_M_S2, CValue::UNIT_CM_S2, 100.0},
    {CValue::UNIT_L_MIN, CValue::UNIT_ML_S, 16.666666666666668},
    {CValue::UNIT_ML_S, CValue::UNIT_L_MIN, 0.06},
    {CValue::UNIT_PERCENT, CValue::UNIT_DPERCENT, 10.0},
    {CValue::UNIT_PERCENT, CValue::UNIT_RATIO, 0.01},
    {CValue::UNIT_DPERCENT, CValue::UNIT_PERCENT, 0.1},
    {CValue::UNIT_DPERCENT, CValue::UNIT_RATIO, 0.001},
    {CValue::UNIT_RATIO, CValue::UNIT_PERCENT, 100.0},
    {CValue::UNIT_RATIO, CValue::UNIT_DPERCENT, 1000.0},
    {CValue::UNIT_MDEG, CValue::UNIT_DEG, 0.001},
    {CValue::UNIT_DEG, CValue::UNIT_MDEG, 1000.0},
    {CValue::UNIT_DHZ, CValue::UNIT_HZ, 0.1},
    {CValue::UNIT_HZ, CValue::UNIT_DHZ, 10.0},
    {CValue::UNIT_HZ, CValue::UNIT_KHZ, 0.001},
    {CValue::UNIT_HZ, CValue::UNIT_MHZ, 1e-06},
    {CValue::UNIT_KHZ, CValue::UNIT_HZ, 1000.0},
    {CValue::UNIT_KHZ, CValue::UNIT_MHZ, 0.001},
    {CValue::UNIT_MHZ, CValue::UNIT_HZ, 1000000.0},
    {CValue::UNIT_MHZ, CValue::UNIT_KHZ, 1000.0},
    {CValue::UNIT_G, CValue::UNIT_KG, 0.001},
    {CValue::UNIT_G, CValue::UNIT_OZ, 0.035273961949580414},
    {CValue::UNIT_G, CValue::UNIT_LBS, 0.002204622621848776},
    {CValue::UNIT_G, CValue::UNIT_LBS_OZ, 0.002204622621848776},
    {CValue::UNIT_KG, CValue::UNIT_G, 1000.0},
    {CValue::UNIT_KG, CValue::UNIT_OZ, 35.27396194958041},
    {CValue::UNIT_KG, CValue::UNIT_LBS, 2.2046226218487757},
    {CValue::UNIT_KG, CValue::UNIT_LBS_OZ, 2.2046226218487757},
    {CValue::UNIT_OZ, CValue::UNIT_G, 28.349523125},
    {CValue::UNIT_OZ, CValue::UNIT_KG, 0.028349523125},
    {CValue::UNIT_OZ, CValue::UNIT_LBS, 0.0625},
    {CValue::UNIT_OZ, CValue::UNIT_LBS_OZ, 0.0625},
    {CValue::UNIT_LBS, CValue::UNIT_G, 453.59237},
    {CValue::UNIT_LBS, CValue::UNIT_KG, 0.45359237},
    {CValue::UNIT_LBS, CValue::UNIT_OZ, 16.0},
    {CValue::UNIT_LBS, CValue::UNIT_LBS_OZ, 1.0},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_G, 453.59237},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_KG, 0.45359237},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_OZ, 16.0},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_LBS, 1.0},
};

bool isTemperaturePair(CValue::UnitType a, CValue::UnitType b)
{
    return (a == CValue::UNIT_DEGC && b == CValue::UNIT_DEGF) ||
           (a == CValue::UNIT_DEGF && b == CValue::UNIT_DEGC);
}

bool involvesOunces(const ExpectedFactor& f)
{
    // The table keeps the ounce at 28.3495231 g and the ounce-to-kilogram
    // factor at 0.028349523, slightly off the exact ounce.
    return f.from == CValue::UNIT_OZ || f.to == CValue::UNIT_OZ;
}

std::map<std::pair<int, int>, double> expectedFactorMap()
{
    std::map<std::pair<int, int>, double> factors;
    for (const ExpectedFactor& f : kExpectedFactors)
        factors[{f.from, f.to}] = f.factor;
    return factors;
}

bool perMinuteRuleApplies(CValue::UnitType from, CValue::UnitType to)
{
    const std::set<CValue::UnitType> hzLike{CValue::UNIT_NONE, CValue::UNIT_DHZ, CValue::UNIT_HZ,
                                            CValue::UNIT_KHZ, CValue::UNIT_MHZ};
    return (to == CValue::UNIT_BPM && hzLike.count(from)) ||
           (from == CValue::UNIT_BPM && hzLike.count(to));
}

}  // namespace

TEST(UnitConversionTable, EveryPairConvertsByItsIndependentFactorOrNotAtAll)
{
    const auto factors = expectedFactorMap();
    for (int i = 0; i < CValue::kTableSize; ++i) {
        for (int j = 0; j < CValue::kTableSize; ++j) {
            const auto from = static_cast<CValue::UnitType>(i);
            const auto to = static_cast<CValue::UnitType>(j);
            SCOPED_TRACE(testing::Message() << "from " << i << " to " << j);
            const auto it = factors.find({i, j});
            const bool identity = i == j || i == CValue::UNIT_NONE || j == CValue::UNIT_NONE;
            const bool converts = identity || it != factors.end() || isTemperaturePair(from, to);
            EXPECT_EQ(CValue(1.0, from).canConvert(to), converts);
            if (isTemperaturePair(from, to))
                continue;
            if (converts) {
                const double expected = identity ? 1.0 : it->second;
                const double tolerance = (!identity && involvesOunces({from, to, 0.0})) ? 1e-8 : 1e-12;
                const CValue sum = CValue(0.0, to) + CValue(1.0, from);
                EXPECT_NEAR(sum.getValue(), expected, tolerance * expected);
            } else if (!perMinuteRuleApplies(from, to)) {
                CValue value(1.5, from);
                value.convert(to);
                EXPECT_EQ(value.getUnit(), from);
                EXPECT_EQ(value.getValue(), 1.5);
            }
        }
    }
}

TEST(UnitConversionTable, UnknownUnitConvertsToNothing)
{
    CValue unknown(4.0, CValue::UNIT_UNKNOWN);
    EXPECT_FALSE(unknown.canConvert(CValue::UNIT_NONE));
    EXPECT_FALSE(CValue(1.0, CValue::UNIT_MM).canConvert(CValue::UNIT_UNKNOWN));
    unknown.convert(CValue::UNIT_MM);
    EXPECT_EQ(unknown.getUnit(), CValue::UNIT_UNKNOWN);
    EXPECT_EQ(unknown.getValue(), 4.0);
    // A value in an unknown unit contributes 0 to a sum.
    EXPECT_EQ((CValue(2.0, CValue::UNIT_MM) + unknown).getValue(), 2.0);

    std::set<CValue::UnitType> units{CValue::UNIT_MM};
    CValue::canConvertTo(CValue::UNIT_UNKNOWN, units);
    EXPECT_TRUE(units.empty());
}

TEST(UnitConversionTable, CanConvertToListsTheGroupWithoutNone)
{
    std::set<CValue::UnitType> units;
    CValue::canConvertTo(CValue::UNIT_MM, units);
    EXPECT_EQ(units, (std::set<CValue::UnitType>{CValue::UNIT_UM, CValue::UNIT_MM, CValue::UNIT_CM,
                                                 CValue::UNIT_M, CValue::UNIT_IN, CValue::UNIT_FT}));
    CValue::canConvertTo(CValue::UNIT_NS, units);
    EXPECT_EQ(units, std::set<CValue::UnitType>{CValue::UNIT_NS});
    CValue::canConvertTo(CValue::UNIT_DEGC, units);
    EXPECT_EQ(units, (std::set<CValue::UnitType>{CValue::UNIT_DEGC, CValue::UNIT_DEGF}));
    // A plain number converts to every unit.
    CValue::canConvertTo(CValue::UNIT_NONE, units);
    EXPECT_EQ(units.size(), 50u);
    EXPECT_FALSE(units.count(CValue::UNIT_NONE));
}

TEST(UnitConversion, InPlaceConversions)
{
    struct Case {
        double value;
        CValue::UnitType from;
        CValue::UnitType to;
        double expected;
        CValue::UnitType expectedUnit;
    };
    const Case cases[] = {
        {10.0, CValue::UNIT_MM, CValue::UNIT_IN, 10.0 / 25.4, CValue::UNIT_IN},
        {1.0, CValue::UNIT_DAYS, CValue::UNIT_S, 1.0, CValue::UNIT_DAYS},
        {212.0, CValue::UNIT_DEGF, CValue::UNIT_DEGC, 100.0, CValue::UNIT_DEGC},
        {100.0, CValue::UNIT_DEGC, CValue::UNIT_DEGF, 212.0, CValue::UNIT_DEGF},
        {-40.0, CValue::UNIT_DEGC, CValue::UNIT_DEGF, -40.0, CValue::UNIT_DEGF},
        {2.0, CValue::UNIT_HZ, CValue::UNIT_BPM, 120.0, CValue::UNIT_BPM},
        {120.0, CValue::UNIT_BPM, CValue::UNIT_KHZ, 0.002, CValue::UNIT_KHZ},
        {5.0, CValue::UNIT_NONE, CValue::UNIT_BPM, 300.0, CValue::UNIT_BPM},
        {120.0, CValue::UNIT_BPM, CValue::UNIT_NONE, 2.0, CValue::UNIT_NONE},
        {30.0, CValue::UNIT_DHZ, CValue::UNIT_BPM, 180.0, CValue::UNIT_BPM},
        {60.0, CValue::UNIT_BPM, CValue::UNIT_BPM, 60.0, CValue::UNIT_BPM},
        {3.0, CValue::UNIT_MM, CValue::UNIT_NONE, 3.0, CValue::UNIT_NONE},
        {5.0, CValue::UNIT_DHZ, CValue::UNIT_HZ, 0.5, CValue::UNIT_HZ},
        {1.0, CValue::UNIT_MM, CValue::UNIT_BPM, 1.0, CValue::UNIT_MM},
        {1.0, CValue::UNIT_PA, CValue::UNIT_KPA, 1.0, CValue::UNIT_PA},
        {2.0, CValue::UNIT_LBS_OZ, CValue::UNIT_LBS, 2.0, CValue::UNIT_LBS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " unit " << c.from << " to " << c.to);
        CValue value(c.value, c.from);
        value.convert(c.to);
        EXPECT_EQ(value.getUnit(), c.expectedUnit);
        EXPECT_NEAR(value.getValue(), c.expected, 1e-12 * std::fabs(c.expected));
    }
}

TEST(UnitConversion, OtherValueIsExpressedInThisUnit)
{
    // 1 in is exactly 25.4 mm.
    EXPECT_DOUBLE_EQ((CValue(0.0, CValue::UNIT_MM) + CValue(1.0, CValue::UNIT_IN)).getValue(), 25.4);
    // Units that do not convert pass the number through.
    EXPECT_DOUBLE_EQ((CValue(1.0, CValue::UNIT_MM) + CValue(2.0, CValue::UNIT_S)).getValue(), 3.0);
    // The temperature pair converts by formula in sums as well.
    EXPECT_DOUBLE_EQ((CValue(0.0, CValue::UNIT_DEGC) + CValue(212.0, CValue::UNIT_DEGF)).getValue(), 100.0);
}
