#pragma once

#include "Measurements/CCalculation.h"
#include "foundation/CValue.h"

#include <string>

class kvzXMLNode;

// The value of one result: a unit value, or a calculation solved whenever
// the value is read. The error text of the last solve is the variant's own:
// copies start without one.
class CValueVariant {
public:
    enum tValueType { typeValue = 0, typeCalculation = 1 };

    CValueVariant() = default;
    CValueVariant(const CValue& value);
    CValueVariant(const CCalculation& calculation, int fetus, int column);
    CValueVariant(const CValueVariant& other);
    CValueVariant& operator=(const CValueVariant& other);
    // Takes the unit value; calculation, fetus, column and error text stay.
    CValueVariant& operator=(const CValue& value);
    ~CValueVariant() = default;

    void setValue(const CCalculation& calculation, int fetus, int column);
    // Solves a calculation; a failed solve gives 0 with unit 0 and leaves
    // its error text.
    operator CValue() const;

    // The left operand's type decides; two calculations are both solved for
    // the left one's fetus and column.
    bool operator==(const CValueVariant& other) const;
    bool operator!=(const CValueVariant& other) const;
    bool operator<(const CValueVariant& other) const;
    bool operator<=(const CValueVariant& other) const;
    bool operator>(const CValueVariant& other) const;
    bool operator>=(const CValueVariant& other) const;

    void abs();

    tValueType getType() const { return m_type; }
    bool isCalc() const { return m_type == typeCalculation; }
    const CCalculation* getCalculation() const { return isCalc() ? &m_calculation : nullptr; }
    CCalculation* getCalculation() { return isCalc() ? &m_calculation : nullptr; }
    int getFetus() const { return m_fetus; }
    int getColumn() const { return m_column; }
    bool hasError() const { return !m_error.empty(); }
    std::wstring getError() const { return m_error; }

    void store(kvzXMLNode& node) const;
    void restore(const kvzXMLNode& node);

private:
    template <typename Compare>
    bool compare(const CValueVariant& other, Compare&& compare, bool otherTypes) const;
    CValue solved(const CCalculation& calculation) const;

    CValue m_value;
    CCalculation m_calculation;
    tValueType m_type = typeValue;
    int m_fetus = -1;
    int m_column = -1;
    mutable std::wstring m_error;
};
