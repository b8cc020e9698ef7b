/*
 * Pairs a double with a unit tag and declares the arithmetic, comparison, conversion and text
 * operations on the pair. The static tables at the end of the class hold what is known of units:
 * factors between them, their texts and their breakdown into prime units. CompositeUnit reads the
 * last of these to work out which unit a product, quotient or root has. The tables must be filled
 * before units are combined.
 */
#pragma once

#include <cwchar>
#include <map>
#include <set>
#include <string>

// Only declared, since CompositeUnit.h includes this header; the static map below needs no
// complete type until it is defined.
class CompositeUnit;

// A number with a physical unit. All unit knowledge lives in process-wide
// tables that initStatic builds once while the library loads; afterwards they
// are only read, so values can be used on any thread.
class CValue {
public:
    // Values 0 to 50 double as indexes into the conversion table, so they must stay gapless, and a
    // new unit has to raise UNIT_UNKNOWN and kTableSize with it.
    enum UnitType {
        UNIT_NONE = 0,
        UNIT_UM = 1,
        UNIT_MM = 2,
        UNIT_CM = 3,
        UNIT_M = 4,
        UNIT_IN = 5,
        UNIT_FT = 6,
        UNIT_NS = 7,
        UNIT_US = 8,
        UNIT_MS = 9,
        UNIT_S = 10,
        UNIT_DAYS = 11,
        UNIT_WEEKS = 12,
        UNIT_UM2 = 13,
        UNIT_MM2 = 14,
        UNIT_CM2 = 15,
        UNIT_M2 = 16,
        UNIT_CM3 = 17,
        UNIT_ML = 18,
        UNIT_UM_S = 19,
        UNIT_MM_S = 20,
        UNIT_CM_S = 21,
        UNIT_M_S = 22,
        UNIT_CM_S2 = 23,
        UNIT_M_S2 = 24,
        UNIT_L_MIN = 25,
        UNIT_ML_S = 26,
        UNIT_MMHG = 27,
        UNIT_PERCENT = 28,
        UNIT_DPERCENT = 29,
        UNIT_RATIO = 30,
        UNIT_MDEG = 31,
        UNIT_DEG = 32,
        UNIT_DEGC = 33,
        UNIT_DEGF = 34,
        UNIT_DB = 35,
        UNIT_DHZ = 36,
        UNIT_HZ = 37,
        UNIT_KHZ = 38,
        UNIT_MHZ = 39,
        UNIT_BPM = 40,
        UNIT_G = 41,
        UNIT_KG = 42,
        UNIT_OZ = 43,
        UNIT_LBS = 44,
        UNIT_LBS_OZ = 45,
        UNIT_VOLTS = 46,
        UNIT_PA = 47,
        UNIT_KPA = 48,
        UNIT_NG_ML = 49,
        UNIT_NG_ML2 = 50,
        UNIT_UNKNOWN = 51
    };

    // Number of units that take part in conversions (UNIT_UNKNOWN stands outside).
    static constexpr int kTableSize = 51;

    CValue();
    // A long or unsigned argument matches the int, float and double overloads equally well, so the
    // call is ambiguous without a cast.
    CValue(int value, UnitType unit);
    CValue(float value, UnitType unit);
    CValue(double value, UnitType unit);
    CValue(const CValue& other);
    virtual ~CValue();

    CValue& operator=(const CValue& other);
    CValue& operator=(int value);
    CValue& operator=(float value);
    CValue& operator=(double value);

    void setValue(int value);
    void setValue(float value);
    void setValue(double value);
    void setUnit(UnitType unit);
    void setUnit(const wchar_t* text);
    double getValue() const;
    UnitType getUnit() const;

    CValue& convert(UnitType to);
    bool canConvert(UnitType to) const;
    static void canConvertTo(UnitType unit, std::set<UnitType>& units);
    static const wchar_t* StringFromUnit(UnitType unit);
    static UnitType UnitFromString(const wchar_t* text);

    CValue operator+(const CValue& other) const;
    CValue operator-(const CValue& other) const;
    CValue& operator+=(const CValue& other);
    CValue& operator-=(const CValue& other);
    CValue operator*(const CValue& other) const;
    CValue operator/(const CValue& other) const;
    CValue& operator*=(const CValue& other);
    CValue& operator/=(const CValue& other);
    // Non-const like abs and sqrt, and returns a reference, so a const value has to be copied
    // first.
    CValue& operator-();
    CValue& abs();
    CValue& sqrt();

    bool operator==(const CValue& other) const;
    bool operator!=(const CValue& other) const;
    bool operator<(const CValue& other) const;
    bool operator>(const CValue& other) const;
    bool operator<=(const CValue& other) const;
    bool operator>=(const CValue& other) const;

    std::wstring format(unsigned int decimals, bool withUnit) const;
    void print() const;
    int round() const;
    int truncate() const;

    // Until the definitions are built, CompositeUnit finds no entry and takes every unit for a
    // plain number.
    static bool initStatic();

    // Orders texts code unit by code unit as unsigned values, so the lookup
    // does not depend on the locale or on the sign of wchar_t.
    struct TStringLess {
        bool operator()(const wchar_t* a, const wchar_t* b) const;
    };

private:
    friend class CompositeUnit;
    friend class CMeasurementCollection;
    friend class CMeasurementControl;

    double convert(const CValue& other) const;
    double differenceTo(const CValue& other) const;
    static double factor(UnitType from, UnitType to);
    static bool inTable(UnitType unit);
    static void buildConversionTable();
    static void buildTextTables();
    static void buildUnitDefinitions();

    // UNIT_UNKNOWN, 51, would index past the last row, 50.
    static double g_unitConversionTable[kTableSize][kTableSize];
    static std::multimap<UnitType, const wchar_t*> m_unitToStringLut;
    // Keys are bare pointers, so the texts must outlive the map; TStringLess makes the lookup
    // compare characters instead of addresses.
    static std::map<const wchar_t*, UnitType, TStringLess> m_stringToUnitLut;
    // CompositeUnit::compact walks this set in ascending enum order and returns the first unit
    // whose exponents match, ignoring coefficients.
    static std::set<UnitType> m_primeUnits;
    static std::map<UnitType, CompositeUnit> m_unitDefinitions;

    double m_value;
    UnitType m_unit;
};
