/*
 * Holds either a plain unit value or a calculation, with m_type deciding which member counts.
 * Reading a calculation solves it afresh for the stored fetus and column, so its result is not
 * cached and can change between reads. Comparisons solve as well, but keep their error text away
 * from m_error, while reading and storing replace it.
 */
#include "Measurements/CValueVariant.h"

#include "Measurements/XmlAttributes.h"

CValueVariant::CValueVariant(const CValue& value) : m_value(value) {}

CValueVariant::CValueVariant(const CCalculation& calculation, int fetus, int column)
    : m_calculation(calculation), m_type(typeCalculation), m_fetus(fetus), m_column(column)
{
}

// The error text is left out on purpose of the member list: it belongs to the source's last solve,
// and the copy has not solved anything yet.
CValueVariant::CValueVariant(const CValueVariant& other)
    : m_value(other.m_value),
      m_calculation(other.m_calculation),
      m_type(other.m_type),
      m_fetus(other.m_fetus),
      m_column(other.m_column)
{
}

CValueVariant& CValueVariant::operator=(const CValueVariant& other)
{
    if (this == &other)
        return *this;
    m_value = other.m_value;
    m_calculation = other.m_calculation;
    m_type = other.m_type;
    m_fetus = other.m_fetus;
    m_column = other.m_column;
    return *this;
}

CValueVariant& CValueVariant::operator=(const CValue& value)
{
    m_type = typeValue;
    m_value = value;
    return *this;
}

void CValueVariant::setValue(const CCalculation& calculation, int fetus, int column)
{
    m_type = typeCalculation;
    m_calculation = calculation;
    m_fetus = fetus;
    m_column = column;
    // Any text left from an earlier solve would otherwise be reported against the new calculation.
    m_error.clear();
}

CValue CValueVariant::solved(const CCalculation& calculation) const
{
    CValue result;
    calculation.solve(result, m_error, m_fetus, m_column);
    return result;
}

CValueVariant::operator CValue() const
{
    m_error.clear();
    if (m_type == typeValue)
        return m_value;
    if (m_type == typeCalculation)
        return solved(m_calculation);
    // Reached when m_type is neither enumerator, which restore can produce since it casts the
    // stored integer unchecked.
    return CValue();
}

template <typename Compare>
bool CValueVariant::compare(const CValueVariant& other, Compare&& compare, bool otherTypes) const
{
    // Only the left type is tested, so a plain value is compared with the other's m_value even if
    // the other is a calculation.
    if (m_type == typeValue)
        return compare(m_value, other.m_value);
    if (m_type == typeCalculation) {
        std::wstring ignored;
        CValue left;
        CValue right;
        // The results of solve are not checked; a failed side takes part with whatever its CValue
        // then holds.
        m_calculation.solve(left, ignored, m_fetus, m_column);
        other.m_calculation.solve(right, ignored, m_fetus, m_column);
        return compare(left, right);
    }
    // For an unknown type, equality holds between equal types, while the orderings pass false and
    // fail. That is why <= is not built from < and ==.
    return otherTypes && m_type == other.m_type;
}

bool CValueVariant::operator==(const CValueVariant& other) const
{
    return compare(other, [](const CValue& a, const CValue& b) { return a == b; }, true);
}

bool CValueVariant::operator!=(const CValueVariant& other) const
{
    return !(*this == other);
}

bool CValueVariant::operator<(const CValueVariant& other) const
{
    return compare(other, [](const CValue& a, const CValue& b) { return a < b; }, false);
}

bool CValueVariant::operator<=(const CValueVariant& other) const
{
    return compare(other, [](const CValue& a, const CValue& b) { return a <= b; }, false);
}

bool CValueVariant::operator>(const CValueVariant& other) const
{
    return compare(other, [](const CValue& a, const CValue& b) { return a > b; }, false);
}

bool CValueVariant::operator>=(const CValueVariant& other) const
{
    return compare(other, [](const CValue& a, const CValue& b) { return a >= b; }, false);
}

void CValueVariant::abs()
{
    m_value.abs();
}

void CValueVariant::store(kvzXMLNode& node) const
{
    node.setAttributeInt(L"valueType", m_type);
    node.setAttributeInt(L"column", m_column);
    // Starts from the plain value, which is also what gets written if the calculation cannot be
    // solved.
    CValue written = m_value;
    if (m_type == typeCalculation) {
        node.setCDATAValue(L"", m_calculation.getCalculation().c_str());
        node.setAttribute(L"unit", CValue::StringFromUnit(m_calculation.getUnit()));
        m_error.clear();
        CValue result;
        if (m_calculation.solve(result, m_error, m_fetus, m_column))
            written = result;
    }
    // Micrometres are written as millimetres, so 2500 um is stored as 2.5 mm.
    if (written.getUnit() == CValue::UNIT_UM)
        written.convert(CValue::UNIT_MM);
    node.setAttribute(L"value", MeasurementXml::numberText(written.getValue()).c_str());
    node.setAttribute(L"unit", CValue::StringFromUnit(written.getUnit()));
}

void CValueVariant::restore(const kvzXMLNode& node)
{
    using namespace MeasurementXml;
    m_error.clear();
    // A node without "valueType" is read as a plain value, and one without "value" becomes 0 in
    // the unit given.
    m_type = static_cast<tValueType>(node.getAttributeInt(L"valueType", typeValue));
    m_column = node.getAttributeInt(L"column", 0);
    m_fetus = node.getAttributeInt(L"fetus", -1);
    const CValue::UnitType unit = CValue::UnitFromString(text(node, L"unit", L"").c_str());
    if (m_type == typeValue)
        m_value = CValue(number(node, L"value", 0.0), unit);
    else if (m_type == typeCalculation)
        m_calculation = CCalculation(text(node, L"id", L""), text(node, L"name", L""), node.getCDATAValue(), unit);
}
