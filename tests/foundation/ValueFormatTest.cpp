/*
 * Pins how CValue turns a number with a unit into text and how unit texts map to unit values and
 * back. The format cases run through one table; the lookups go through UnitFromString and
 * StringFromUnit, in both directions where a text is a unit's display text. The last test calls
 * initStatic once more and repeats a lookup and a multiplication, as both must survive the
 * rebuild.
 */
#include "foundation/CValue.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using U = CValue;

TEST(ValueFormat, TextForms)
{
    struct Case {
        double value;
        CValue::UnitType unit;
        unsigned decimals;
        bool withUnit;
        std::wstring expected;
    };
    // Weeks and pounds split into two parts when the unit is asked for, and decimals then play no
    // role. 2.5 weeks is 2 weeks and 3.5 days, rounded to 4. 7.999 lbs leaves 15.98 oz, which
    // rounds to 16 and carries to 8lbs 0oz. Negative weeks carry the sign on both parts, but -1.25
    // lbs goes down to -2 lbs plus 12 oz.
    const Case cases[] = {
        {2.5, U::UNIT_WEEKS, 3, true, L"2w4d"},
        {-10.0 / 7.0, U::UNIT_WEEKS, 1, true, L"-1w-3d"},
        {2.5, U::UNIT_WEEKS, 1, false, L"2.5"},
        {7.25, U::UNIT_LBS_OZ, 2, true, L"7lbs 4oz"},
        {7.999, U::UNIT_LBS_OZ, 2, true, L"8lbs 0oz"},
        {-1.25, U::UNIT_LBS_OZ, 0, true, L"-2lbs 12oz"},
        {0.5, U::UNIT_RATIO, 2, true, L"0.50"},
        {1.5, U::UNIT_NONE, 1, true, L"1.5"},
        {12.345, U::UNIT_MM, 1, true, L"12.3mm"},
        {12.345, U::UNIT_MM, 1, false, L"12.3"},
        {3.0, U::UNIT_CM2, 0, true, L"3cm\u00B2"},
        {37.0, U::UNIT_DEGC, 2, true, L"37.00\u00B0C"},
        {1.0, U::UNIT_UNKNOWN, 1, true, L"1.0"},
        {1234567.0, U::UNIT_G, 0, true, L"1234567g"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CValue(c.value, c.unit).format(c.decimals, c.withUnit), c.expected)
            << c.value << " unit " << c.unit;
    }
}

TEST(UnitTexts, DisplayTextsAndExactMatching)
{
    // KHz is accepted as a second spelling, yet matching is by exact case, so other
    // capitalisations are unknown.
    EXPECT_EQ(CValue::UnitFromString(L"KHz"), U::UNIT_KHZ);
    EXPECT_EQ(CValue::UnitFromString(L"KHZ"), U::UNIT_UNKNOWN);
    EXPECT_EQ(CValue::UnitFromString(L"khz"), U::UNIT_UNKNOWN);
    EXPECT_EQ(CValue::UnitFromString(L""), U::UNIT_UNKNOWN);
    EXPECT_EQ(CValue::UnitFromString(nullptr), U::UNIT_UNKNOWN);
    EXPECT_EQ(std::wstring(CValue::StringFromUnit(U::UNIT_KHZ)), L"kHz");
    EXPECT_EQ(std::wstring(CValue::StringFromUnit(U::UNIT_IN)), L"in");
    EXPECT_EQ(std::wstring(CValue::StringFromUnit(U::UNIT_NONE)), L"");
    EXPECT_EQ(std::wstring(CValue::StringFromUnit(U::UNIT_UNKNOWN)), L"");
}

TEST(UnitTexts, EveryTextNamesItsUnit)
{
    struct Row {
        CValue::UnitType unit;
        std::wstring texts;  // display text first, '|' between texts
    };
    const Row rows[] = {
        {U::UNIT_UM, L"\u00B5m"}, {U::UNIT_MM, L"mm"}, {U::UNIT_CM, L"cm"}, {U::UNIT_M, L"m"},
        {U::UNIT_IN, L"in|\""}, {U::UNIT_FT, L"ft|'"}, {U::UNIT_NS, L"ns"}, {U::UNIT_US, L"\u00B5s"},
        {U::UNIT_MS, L"ms"}, {U::UNIT_S, L"s"}, {U::UNIT_DAYS, L"days|d|day"},
        {U::UNIT_WEEKS, L"weeks|wks|week|wk|w"}, {U::UNIT_UM2, L"\u00B5m\u00B2"},
        {U::UNIT_MM2, L"mm\u00B2"}, {U::UNIT_CM2, L"cm\u00B2"}, {U::UNIT_M2, L"m\u00B2"},
        {U::UNIT_CM3, L"cm\u00B3|cc"}, {U::UNIT_ML, L"ml"}, {U::UNIT_UM_S, L"\u00B5m/s"},
        {U::UNIT_MM_S, L"mm/s"}, {U::UNIT_CM_S, L"cm/s"}, {U::UNIT_M_S, L"m/s"},
        {U::UNIT_CM_S2, L"cm/s\u00B2"}, {U::UNIT_M_S2, L"m/s\u00B2"}, {U::UNIT_L_MIN, L"L/min|l/min"},
        {U::UNIT_ML_S, L"ml/s"}, {U::UNIT_MMHG, L"mmHg"}, {U::UNIT_PERCENT, L"%"},
        {U::UNIT_DPERCENT, L"d%"}, {U::UNIT_RATIO, L"ratio"}, {U::UNIT_MDEG, L"m\u00B0"},
        {U::UNIT_DEG, L"\u00B0"}, {U::UNIT_DEGC, L"\u00B0C"}, {U::UNIT_DEGF, L"\u00B0F"},
        {U::UNIT_DB, L"dB"}, {U::UNIT_DHZ, L"dHz"}, {U::UNIT_HZ, L"Hz"}, {U::UNIT_KHZ, L"kHz|KHz"},
        {U::UNIT_MHZ, L"MHz"}, {U::UNIT_BPM, L"bpm"}, {U::UNIT_G, L"g"}, {U::UNIT_KG, L"kg"},
        {U::UNIT_OZ, L"oz"}, {U::UNIT_LBS, L"lbs"}, {U::UNIT_LBS_OZ, L"lbs-oz"},
        {U::UNIT_VOLTS, L"Volts"}, {U::UNIT_PA, L"Pa"}, {U::UNIT_KPA, L"kPa"},
        {U::UNIT_NG_ML, L"ng/ml|ng/cc"}, {U::UNIT_NG_ML2, L"ng/ml\u00B2|ng/cc\u00B2"},
    };
    // Fails when a row is added or dropped without this number being changed.
    ASSERT_EQ(std::size(rows), 50u);
    for (const Row& row : rows) {
        std::wstring::size_type start = 0;
        bool first = true;
        while (start <= row.texts.size()) {
            const auto bar = row.texts.find(L'|', start);
            // For the last text bar is npos, and the huge count makes substr stop at the end of
            // the string.
            const std::wstring text = row.texts.substr(start, bar - start);
            EXPECT_EQ(CValue::UnitFromString(text.c_str()), row.unit);
            if (first) {
                EXPECT_EQ(std::wstring(CValue::StringFromUnit(row.unit)), text);
            }
            first = false;
            // Must come before the step below: npos + 1 wraps to 0 and the loop would start over
            // for ever.
            if (bar == std::wstring::npos)
                break;
            start = bar + 1;
        }
    }
}

TEST(UnitTexts, RebuildingTheTablesKeepsTheirContents)
{
    EXPECT_TRUE(CValue::initStatic());
    EXPECT_EQ(CValue::UnitFromString(L"wk"), U::UNIT_WEEKS);
    // 2 cm times 3 cm reads 600, that is 20 mm times 30 mm.
    EXPECT_EQ((CValue(2, U::UNIT_CM) * CValue(3, U::UNIT_CM)).getValue(), 600.0);
}
