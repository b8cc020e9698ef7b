/*
 * Implements a number with a unit: conversion, arithmetic, comparison and text. At load time
 * initStatic fills a factor table, the text lookups and the unit definitions, which are derived
 * from the factor table and so come last. Addition, subtraction and comparison bring the right
 * operand into the left one's unit through that table. Multiplication, division and square root
 * combine coefficients and exponents in CompositeUnit and let it pick the resulting unit. Code
 * that runs before these statics are set up finds an all-zero table, so conversions have to wait
 * until then.
 */
#include "foundation/CValue.h"

#include "foundation/CValueRound.h"
#include "foundation/CompositeUnit.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

// An absolute bound, not scaled to the size of the numbers; it applies in the unit of the left
// operand.
constexpr double kTolerance = 1e-12;

struct UnitText {
    CValue::UnitType unit;
    const wchar_t* text;
};

// Every text of every unit; a unit's first text is its display text.
const UnitText kUnitTexts[] = {
    {CValue::UNIT_UM, L"\u00B5m"},
    {CValue::UNIT_MM, L"mm"},
    {CValue::UNIT_CM, L"cm"},
    {CValue::UNIT_M, L"m"},
    {CValue::UNIT_IN, L"in"},
    {CValue::UNIT_IN, L"\""},
    {CValue::UNIT_FT, L"ft"},
    {CValue::UNIT_FT, L"'"},
    {CValue::UNIT_NS, L"ns"},
    {CValue::UNIT_US, L"\u00B5s"},
    {CValue::UNIT_MS, L"ms"},
    {CValue::UNIT_S, L"s"},
    {CValue::UNIT_DAYS, L"days"},
    {CValue::UNIT_DAYS, L"d"},
    {CValue::UNIT_DAYS, L"day"},
    {CValue::UNIT_WEEKS, L"weeks"},
    {CValue::UNIT_WEEKS, L"wks"},
    {CValue::UNIT_WEEKS, L"week"},
    {CValue::UNIT_WEEKS, L"wk"},
    {CValue::UNIT_WEEKS, L"w"},
    {CValue::UNIT_UM2, L"\u00B5m\u00B2"},
    {CValue::UNIT_MM2, L"mm\u00B2"},
    {CValue::UNIT_CM2, L"cm\u00B2"},
    {CValue::UNIT_M2, L"m\u00B2"},
    {CValue::UNIT_CM3, L"cm\u00B3"},
    {CValue::UNIT_CM3, L"cc"},
    {CValue::UNIT_ML, L"ml"},
    {CValue::UNIT_UM_S, L"\u00B5m/s"},
    {CValue::UNIT_MM_S, L"mm/s"},
    {CValue::UNIT_CM_S, L"cm/s"},
    {CValue::UNIT_M_S, L"m/s"},
    {CValue::UNIT_CM_S2, L"cm/s\u00B2"},
    {CValue::UNIT_M_S2, L"m/s\u00B2"},
    {CValue::UNIT_L_MIN, L"L/min"},
    {CValue::UNIT_L_MIN, L"l/min"},
    {CValue::UNIT_ML_S, L"ml/s"},
    {CValue::UNIT_MMHG, L"mmHg"},
    {CValue::UNIT_PERCENT, L"%"},
    {CValue::UNIT_DPERCENT, L"d%"},
    {CValue::UNIT_RATIO, L"ratio"},
    {CValue::UNIT_MDEG, L"m\u00B0"},
    {CValue::UNIT_DEG, L"\u00B0"},
    {CValue::UNIT_DEGC, L"\u00B0C"},
    {CValue::UNIT_DEGF, L"\u00B0F"},
    {CValue::UNIT_DB, L"dB"},
    {CValue::UNIT_DHZ, L"dHz"},
    {CValue::UNIT_HZ, L"Hz"},
    {CValue::UNIT_KHZ, L"kHz"},
    {CValue::UNIT_KHZ, L"KHz"},
    {CValue::UNIT_MHZ, L"MHz"},
    {CValue::UNIT_BPM, L"bpm"},
    {CValue::UNIT_G, L"g"},
    {CValue::UNIT_KG, L"kg"},
    {CValue::UNIT_OZ, L"oz"},
    {CValue::UNIT_LBS, L"lbs"},
    {CValue::UNIT_LBS_OZ, L"lbs-oz"},
    {CValue::UNIT_VOLTS, L"Volts"},
    {CValue::UNIT_PA, L"Pa"},
    {CValue::UNIT_KPA, L"kPa"},
    {CValue::UNIT_NG_ML, L"ng/ml"},
    {CValue::UNIT_NG_ML, L"ng/cc"},
    {CValue::UNIT_NG_ML2, L"ng/ml\u00B2"},
    {CValue::UNIT_NG_ML2, L"ng/cc\u00B2"},
};

// The order of the ids matters: buildConversionTable keeps entries from a higher to a lower id and
// overwrites the opposite half with reciprocals, so an entry stored the other way round would be
// lost.
struct UnitFactor {
    CValue::UnitType from;  // always the higher id
    CValue::UnitType to;
    double factor;  // a number in `from` times factor is the number in `to`
};

// The conversions between units of one group; the opposite directions are
// the reciprocals. -1 marks the temperature pair, which converts by formula.
const UnitFactor kUnitFactors[] = {
    // length
    {CValue::UNIT_MM, CValue::UNIT_UM, 1000.0},
    {CValue::UNIT_CM, CValue::UNIT_UM, 10000.0},
    {CValue::UNIT_CM, CValue::UNIT_MM, 10.0},
    {CValue::UNIT_M, CValue::UNIT_UM, 1000000.0},
    {CValue::UNIT_M, CValue::UNIT_MM, 1000.0},
    {CValue::UNIT_M, CValue::UNIT_CM, 100.0},
    {CValue::UNIT_IN, CValue::UNIT_UM, 25400.0},
    {CValue::UNIT_IN, CValue::UNIT_MM, 25.4},
    {CValue::UNIT_IN, CValue::UNIT_CM, 2.54},
    {CValue::UNIT_IN, CValue::UNIT_M, 0.0254},
    {CValue::UNIT_FT, CValue::UNIT_UM, 304800.0},
    {CValue::UNIT_FT, CValue::UNIT_MM, 304.8},
    {CValue::UNIT_FT, CValue::UNIT_CM, 30.48},
    {CValue::UNIT_FT, CValue::UNIT_M, 0.3048},
    {CValue::UNIT_FT, CValue::UNIT_IN, 12.0},
    // time
    {CValue::UNIT_MS, CValue::UNIT_US, 1000.0},
    {CValue::UNIT_S, CValue::UNIT_US, 1000000.0},
    {CValue::UNIT_S, CValue::UNIT_MS, 1000.0},
    // days
    {CValue::UNIT_WEEKS, CValue::UNIT_DAYS, 7.0},
    // area
    {CValue::UNIT_MM2, CValue::UNIT_UM2, 1e6},
    {CValue::UNIT_CM2, CValue::UNIT_UM2, 1e8},
    {CValue::UNIT_CM2, CValue::UNIT_MM2, 100.0},
    {CValue::UNIT_M2, CValue::UNIT_UM2, 1e12},
    {CValue::UNIT_M2, CValue::UNIT_MM2, 1e6},
    {CValue::UNIT_M2, CValue::UNIT_CM2, 1e4},
    // volume
    {CValue::UNIT_ML, CValue::UNIT_CM3, 1.0},
    // speed
    {CValue::UNIT_MM_S, CValue::UNIT_UM_S, 1000.0},
    {CValue::UNIT_CM_S, CValue::UNIT_UM_S, 10000.0},
    {CValue::UNIT_CM_S, CValue::UNIT_MM_S, 10.0},
    {CValue::UNIT_M_S, CValue::UNIT_UM_S, 1e6},
    {CValue::UNIT_M_S, CValue::UNIT_MM_S, 1000.0},
    {CValue::UNIT_M_S, CValue::UNIT_CM_S, 100.0},
    // acceleration
    {CValue::UNIT_M_S2, CValue::UNIT_CM_S2, 100.0},
    // flow
    {CValue::UNIT_ML_S, CValue::UNIT_L_MIN, 0.06},
    // fraction
    {CValue::UNIT_DPERCENT, CValue::UNIT_PERCENT, 0.1},
    {CValue::UNIT_RATIO, CValue::UNIT_PERCENT, 100.0},
    {CValue::UNIT_RATIO, CValue::UNIT_DPERCENT, 1000.0},
    // angle
    {CValue::UNIT_DEG, CValue::UNIT_MDEG, 1000.0},
    // temperature
    {CValue::UNIT_DEGF, CValue::UNIT_DEGC, -1.0},
    // frequency; dHz has the lower id, so its pair is stored from Hz (1 Hz = 10 dHz)
    {CValue::UNIT_HZ, CValue::UNIT_DHZ, 10.0},
    {CValue::UNIT_KHZ, CValue::UNIT_HZ, 1000.0},
    {CValue::UNIT_MHZ, CValue::UNIT_HZ, 1000000.0},
    {CValue::UNIT_MHZ, CValue::UNIT_KHZ, 1000.0},
    // mass
    {CValue::UNIT_KG, CValue::UNIT_G, 1000.0},
    {CValue::UNIT_OZ, CValue::UNIT_G, 28.3495231},
    {CValue::UNIT_OZ, CValue::UNIT_KG, 0.028349523},
    {CValue::UNIT_LBS, CValue::UNIT_G, 453.59237},
    {CValue::UNIT_LBS, CValue::UNIT_KG, 0.45359237},
    {CValue::UNIT_LBS, CValue::UNIT_OZ, 16.0},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_G, 453.59237},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_KG, 0.45359237},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_OZ, 16.0},
    {CValue::UNIT_LBS_OZ, CValue::UNIT_LBS, 1.0},
};

// One family of units that convert into each other, described by powers of base units.
// buildUnitDefinitions expands it into one CompositeUnit per member.
struct PrimeGroup {
    CValue::UnitType prime;
    // A member's coefficient is its factor to the prime unit times this scale.
    double scale;
    // The temperatures convert to each other by formula, so each stands alone.
    bool primeOnly;
    std::map<CValue::UnitType, CompositeUnit::Exponent> exponents;
};

std::vector<PrimeGroup> primeGroups()
{
    using U = CValue;
    // The scale expresses one prime unit in the listed base units. 1 cm³ is 1000 mm³, 1 mm/s is
    // 1/1000 mm per ms, and 1 cm/s² is 10 mm per 1000000 ms², hence 1/100000. 1 ml/s is 1000 mm³
    // per 1000 ms, so its scale is 1. One beat per minute is 1/60000 per ms.
    return {
        {U::UNIT_MM, 1.0, false, {{U::UNIT_MM, 1}}},
        {U::UNIT_MS, 1.0, false, {{U::UNIT_MS, 1}}},
        {U::UNIT_DAYS, 1.0, false, {{U::UNIT_DAYS, 1}}},
        {U::UNIT_MM2, 1.0, false, {{U::UNIT_MM, 2}}},
        {U::UNIT_CM3, 1000.0, false, {{U::UNIT_MM, 3}}},
        {U::UNIT_MM_S, 1.0 / 1000.0, false, {{U::UNIT_MM, 1}, {U::UNIT_MS, -1}}},
        {U::UNIT_CM_S2, 1.0 / 100000.0, false, {{U::UNIT_MM, 1}, {U::UNIT_MS, -2}}},
        {U::UNIT_ML_S, 1.0, false, {{U::UNIT_MM, 3}, {U::UNIT_MS, -1}}},
        {U::UNIT_MMHG, 1.0, true, {{U::UNIT_MMHG, 1}}},
        {U::UNIT_PERCENT, 1.0, false, {{U::UNIT_PERCENT, 1}}},
        {U::UNIT_DEG, 1.0, false, {{U::UNIT_DEG, 1}}},
        {U::UNIT_DEGC, 1.0, true, {{U::UNIT_DEGC, 1}}},
        {U::UNIT_DEGF, 1.0, true, {{U::UNIT_DEGF, 1}}},
        {U::UNIT_DB, 1.0, true, {{U::UNIT_DB, 1}}},
        {U::UNIT_KHZ, 1.0, false, {{U::UNIT_MS, -1}}},
        {U::UNIT_BPM, 1.0 / 60000.0, true, {{U::UNIT_MS, -1}}},
        {U::UNIT_G, 1.0, false, {{U::UNIT_G, 1}}},
        {U::UNIT_NG_ML, 1e-9, true, {{U::UNIT_G, 1}, {U::UNIT_CM3, -1}}},
        {U::UNIT_NG_ML2, 1e-9, true, {{U::UNIT_G, 1}, {U::UNIT_CM3, -2}}},
    };
}

bool withinTolerance(double d)
{
    return std::fabs(d) < kTolerance;
}

}  // namespace

// Indexed as [from][to]. 0 means there is no conversion, and -1 marks the temperature pair.
double CValue::g_unitConversionTable[CValue::kTableSize][CValue::kTableSize];
std::multimap<CValue::UnitType, const wchar_t*> CValue::m_unitToStringLut;
std::map<const wchar_t*, CValue::UnitType, CValue::TStringLess> CValue::m_stringToUnitLut;
std::set<CValue::UnitType> CValue::m_primeUnits;
std::map<CValue::UnitType, CompositeUnit> CValue::m_unitDefinitions;

// Orders keys by their characters, since the map stores bare pointers and would otherwise compare
// addresses. Characters are compared as unsigned, so the order does not depend on whether wchar_t
// is signed. A shorter text sorts before its extension ("m" before "mm") because the terminator is
// 0, and equal texts end at the shared terminator with false. Neither pointer may be null.
bool CValue::TStringLess::operator()(const wchar_t* a, const wchar_t* b) const
{
    for (;; ++a, ++b) {
        const auto ca = static_cast<std::make_unsigned_t<wchar_t>>(*a);
        const auto cb = static_cast<std::make_unsigned_t<wchar_t>>(*b);
        if (ca != cb)
            return ca < cb;
        if (ca == 0)
            return false;
    }
}

CValue::CValue() : m_value(0.0), m_unit(UNIT_NONE) {}
CValue::CValue(int value, UnitType unit) : m_value(value), m_unit(unit) {}
CValue::CValue(float value, UnitType unit) : m_value(value), m_unit(unit) {}
CValue::CValue(double value, UnitType unit) : m_value(value), m_unit(unit) {}
CValue::CValue(const CValue& other) = default;
CValue::~CValue() = default;

CValue& CValue::operator=(const CValue& other) = default;

// Assigning a plain number replaces the value and keeps the unit; the float and double forms do
// the same.
CValue& CValue::operator=(int value)
{
    m_value = value;
    return *this;
}

CValue& CValue::operator=(float value)
{
    m_value = value;
    return *this;
}

CValue& CValue::operator=(double value)
{
    m_value = value;
    return *this;
}

void CValue::setValue(int value) { m_value = value; }
void CValue::setValue(float value) { m_value = value; }
void CValue::setValue(double value) { m_value = value; }
void CValue::setUnit(UnitType unit) { m_unit = unit; }
// A null or unrecognized text sets UNIT_UNKNOWN instead of keeping the old unit.
void CValue::setUnit(const wchar_t* text) { m_unit = UnitFromString(text); }
double CValue::getValue() const { return m_value; }
CValue::UnitType CValue::getUnit() const { return m_unit; }

// Bounds check that has to come before a unit is used as a table index.
bool CValue::inTable(UnitType unit)
{
    return unit >= UNIT_NONE && unit < kTableSize;
}

// 0.0 covers two cases, a unit outside the table and a pair without a conversion, so callers can
// test for 0 alone.
double CValue::factor(UnitType from, UnitType to)
{
    if (!inTable(from) || !inTable(to))
        return 0.0;
    return g_unitConversionTable[from][to];
}

// Returns other's number expressed in this object's unit and changes neither object. A pair
// without a factor passes the number through as it is, and a unit outside the table gives 0.
double CValue::convert(const CValue& other) const
{
    if (!inTable(m_unit) || !inTable(other.m_unit))
        return 0.0;
    const double f = factor(other.m_unit, m_unit);
    if (f == 0.0)
        return other.m_value;
    // Temperatures need an offset as well as a factor, so the marker selects a formula: 212 °F
    // gives (212 - 32) * 5 / 9 = 100 °C.
    if (f == -1.0) {
        if (m_unit == UNIT_DEGC && other.m_unit == UNIT_DEGF)
            return (other.m_value - 32.0) * 5.0 / 9.0;
        if (m_unit == UNIT_DEGF && other.m_unit == UNIT_DEGC)
            return other.m_value * 9.0 / 5.0 + 32.0;
    }
    return other.m_value * f;
}

// Converts in place. When no conversion exists, value and unit both stay as they were, so a caller
// who needs to know must check the unit afterwards.
CValue& CValue::convert(UnitType to)
{
    if (!inTable(to) || !inTable(m_unit))
        return *this;
    // Rates per minute are reciprocal times scaled by 60, which the table,
    // made of plain factors within a group, cannot express.
    const double toHz = factor(m_unit, UNIT_HZ);
    // Goes through Hz so that the other frequency units work too: 0.002 kHz is 2 Hz, which becomes
    // 120 bpm.
    if (to == UNIT_BPM && toHz != 0.0) {
        m_value = m_value * toHz * 60.0;
        m_unit = UNIT_BPM;
        return *this;
    }
    const double fromHz = factor(UNIT_HZ, to);
    // The reverse path: 90 bpm to kHz is 90 * 0.001 / 60 = 0.0015.
    if (m_unit == UNIT_BPM && fromHz != 0.0) {
        m_value = m_value * fromHz / 60.0;
        m_unit = to;
        return *this;
    }
    if (factor(m_unit, to) == 0.0)
        return *this;
    // The copy must be taken before m_unit changes, because the other convert reads m_unit as the
    // target and the copy's unit as the source.
    const CValue old(*this);
    m_unit = to;
    m_value = convert(old);
    return *this;
}

bool CValue::canConvert(UnitType to) const
{
    return factor(m_unit, to) != 0.0;
}

// Replaces the contents of units. The unit itself is included, as its own factor is 1. Id 0 is
// left out because its table column is 1 for every unit and would make it appear in each set.
void CValue::canConvertTo(UnitType unit, std::set<UnitType>& units)
{
    units.clear();
    for (int id = 1; id < kTableSize; ++id) {
        if (factor(unit, static_cast<UnitType>(id)) != 0.0)
            units.insert(static_cast<UnitType>(id));
    }
}

const wchar_t* CValue::StringFromUnit(UnitType unit)
{
    const auto it = m_unitToStringLut.find(unit);
    return it == m_unitToStringLut.end() ? L"" : it->second;
}

CValue::UnitType CValue::UnitFromString(const wchar_t* text)
{
    // The map's comparison reads through the pointer, so null has to be caught before the lookup.
    if (text == nullptr)
        return UNIT_UNKNOWN;
    const auto it = m_stringToUnitLut.find(text);
    return it == m_stringToUnitLut.end() ? UNIT_UNKNOWN : it->second;
}

CValue CValue::operator+(const CValue& other) const
{
    CValue result(*this);
    return result += other;
}

CValue CValue::operator-(const CValue& other) const
{
    CValue result(*this);
    return result -= other;
}

// The result stays in the left operand's unit: 2 cm + 5 mm gives 2.5 cm.
CValue& CValue::operator+=(const CValue& other)
{
    // A sum that starts without a unit takes over the other's, so a default CValue can serve as
    // the start of a running total. This has to precede convert, which reads m_unit as its target.
    if (m_unit == UNIT_NONE)
        m_unit = other.m_unit;
    m_value += convert(other);
    return *this;
}

CValue& CValue::operator-=(const CValue& other)
{
    if (m_unit == UNIT_NONE)
        m_unit = other.m_unit;
    m_value -= convert(other);
    return *this;
}

CValue CValue::operator*(const CValue& other) const
{
    CValue result(*this);
    return result *= other;
}

CValue CValue::operator/(const CValue& other) const
{
    CValue result(*this);
    return result /= other;
}

// Multiplies the numbers and rescales them from the product's coefficient to that of the unit
// compact picks. For 2 cm times 3 cm the coefficients 10 and 10 give 100; if mm² is picked, with
// coefficient 1, the value is 3 * 100 / 1 * 2 = 600.
CValue& CValue::operator*=(const CValue& other)
{
    CompositeUnit product(m_unit);
    product *= CompositeUnit(other.m_unit);
    const UnitType unit = product.compact();
    m_value = other.m_value * product.getCoef() / CompositeUnit(unit).getCoef() * m_value;
    m_unit = unit;
    return *this;
}

// Mirrors the product. For 6 cm divided by 2 s the quotient's coefficient is 10 / 1000 = 0.01; if
// mm/s is picked, with coefficient 0.001, the value is 0.01 / 2 / 0.001 * 6 = 30.
CValue& CValue::operator/=(const CValue& other)
{
    CompositeUnit quotient(m_unit);
    quotient /= CompositeUnit(other.m_unit);
    const UnitType unit = quotient.compact();
    m_value = quotient.getCoef() / other.m_value / CompositeUnit(unit).getCoef() * m_value;
    m_unit = unit;
    return *this;
}

// Negates this object itself and returns a reference to it, so writing -a also changes a. abs and
// sqrt work in place too.
CValue& CValue::operator-()
{
    m_value = -m_value;
    return *this;
}

CValue& CValue::abs()
{
    m_value = std::fabs(m_value);
    return *this;
}

CValue& CValue::sqrt()
{
    CompositeUnit root(m_unit);
    // Read before root.sqrt() changes the composite. For 4 cm² it is 100, so if mm is picked the
    // result is 2 * 10 / 1 = 20 mm. A negative value gives NaN.
    const double oldCoefficient = root.getCoef();
    root.sqrt();
    const UnitType unit = root.compact();
    m_value = std::sqrt(m_value) * std::sqrt(oldCoefficient) / CompositeUnit(unit).getCoef();
    m_unit = unit;
    return *this;
}

// Signed difference in this object's unit; the comparison operators are built on it.
double CValue::differenceTo(const CValue& other) const
{
    return m_value - convert(other);
}

bool CValue::operator==(const CValue& other) const
{
    // Units that cannot convert make the values unequal whatever their numbers are. The check is
    // needed because convert would pass the raw number through.
    return canConvert(other.m_unit) && withinTolerance(differenceTo(other));
}

bool CValue::operator!=(const CValue& other) const
{
    return !(canConvert(other.m_unit) && std::fabs(differenceTo(other)) <= kTolerance);
}

// The difference must exceed the tolerance, so values that differ by rounding noise alone are
// neither less nor greater.
bool CValue::operator<(const CValue& other) const
{
    const double d = differenceTo(other);
    return std::fabs(d) > kTolerance && d < 0.0;
}

bool CValue::operator>(const CValue& other) const
{
    const double d = differenceTo(other);
    return std::fabs(d) > kTolerance && d > 0.0;
}

// Counts values within the tolerance as equal, so 10 mm <= 1 cm holds even if the conversion
// leaves a tiny positive rest.
bool CValue::operator<=(const CValue& other) const
{
    const double d = differenceTo(other);
    return withinTolerance(d) || d < 0.0;
}

bool CValue::operator>=(const CValue& other) const
{
    const double d = differenceTo(other);
    return withinTolerance(d) || d > 0.0;
}

std::wstring CValue::format(unsigned int decimals, bool withUnit) const
{
    std::wostringstream out;
    // The classic locale fixes "." as the decimal point and leaves out digit grouping, whatever
    // the global locale is.
    out.imbue(std::locale::classic());
    // Weeks with their unit are shown as whole weeks and days, and decimals is ignored: 2.6 weeks
    // is 18.2 days, rounded to 18 and printed as "2w4d".
    if (withUnit && m_unit == UNIT_WEEKS) {
        const int days = kvz::roundHalfAwayFromZero(m_value * 7.0);
        out << days / 7 << L"w" << days % 7 << L"d";
        return out.str();
    }
    if (withUnit && m_unit == UNIT_LBS_OZ) {
        // Rounding to whole ounces before splitting lets the carry work: 1.999 pounds is 31.984
        // ounces, so it prints as 2 pounds 0 ounces, not 1 pound 16.
        const int ounces = kvz::roundHalfAwayFromZero(m_value * 16.0);
        // floor keeps the ounce part between 0 and 15 for negative weights too: -24 ounces splits
        // into -2 pounds and 8 ounces.
        const auto pounds = static_cast<long long>(std::floor(ounces / 16.0));
        out << pounds << StringFromUnit(UNIT_LBS) << L' ' << (ounces - 16 * pounds)
            << StringFromUnit(UNIT_OZ);
        return out.str();
    }
    out << std::fixed << std::setprecision(static_cast<int>(decimals)) << m_value;
    // A ratio is printed as a bare number even when the unit is asked for.
    if (withUnit && m_unit != UNIT_RATIO)
        out << StringFromUnit(m_unit);
    return out.str();
}

void CValue::print() const {}

// Works on the number in its current unit; convert first if another unit is wanted.
int CValue::round() const
{
    return kvz::roundHalfAwayFromZero(m_value);
}

int CValue::truncate() const
{
    return kvz::truncateTowardZero(m_value);
}

void CValue::buildConversionTable()
{
    for (int i = 0; i < kTableSize; ++i) {
        // Column 0 is 1 for every unit, and the reciprocal pass below makes row 0 all 1 as well. A
        // value whose unit has id 0 therefore combines with any unit at face value.
        g_unitConversionTable[i][0] = 1.0;
        for (int j = 1; j < kTableSize; ++j)
            g_unitConversionTable[i][j] = 0.0;
        g_unitConversionTable[i][i] = 1.0;
    }
    for (const UnitFactor& f : kUnitFactors)
        g_unitConversionTable[f.from][f.to] = f.factor;
    // Fills the upper half from the lower: cm to mm is stored as 10, so mm to cm becomes 0.1.
    // Zeros stay zero instead of turning into infinity, and the temperature marker -1 is its own
    // reciprocal, so it holds in both directions.
    for (int i = 0; i < kTableSize; ++i) {
        for (int j = i + 1; j < kTableSize; ++j) {
            const double lower = g_unitConversionTable[j][i];
            g_unitConversionTable[i][j] = lower == 0.0 ? 0.0 : 1.0 / lower;
        }
    }
}

void CValue::buildTextTables()
{
    m_unitToStringLut.clear();
    m_stringToUnitLut.clear();
    // The maps store the pointers, not copies, so the texts must live as long as the program, as
    // string literals do. Entries of one unit keep their order from kUnitTexts, because a multimap
    // inserts equal keys behind existing ones.
    for (const UnitText& entry : kUnitTexts)
        m_unitToStringLut.emplace(entry.unit, entry.text);
    for (const auto& [unit, text] : m_unitToStringLut)
        m_stringToUnitLut.emplace(text, unit);
}

// Reads the conversion table directly and through canConvertTo, so buildConversionTable must have
// run before.
void CValue::buildUnitDefinitions()
{
    m_primeUnits.clear();
    m_unitDefinitions.clear();
    for (const PrimeGroup& group : primeGroups()) {
        m_primeUnits.insert(group.prime);
        std::set<UnitType> members{group.prime};
        // Without this test °F would join the °C group, with the marker -1 taken as its
        // coefficient.
        if (!group.primeOnly)
            canConvertTo(group.prime, members);
        for (UnitType member : members) {
            // For m/s in the mm/s group this is 1000 * 1/1000 = 1, as 1 m/s equals 1 mm per ms.
            const double coefficient = g_unitConversionTable[member][group.prime] * group.scale;
            m_unitDefinitions.insert_or_assign(member, CompositeUnit(coefficient, group.exponents));
        }
    }
}

// Returns true so that a static initializer can call it. The builders clear or overwrite what they
// fill, so another run gives the same tables.
bool CValue::initStatic()
{
    buildConversionTable();
    buildTextTables();
    buildUnitDefinitions();
    return true;
}

namespace {
// Runs after the tables above are constructed: they are defined earlier in
// this file, and statics of one file start in order.
[[maybe_unused]] const bool g_unitTablesReady = CValue::initStatic();
}  // namespace
