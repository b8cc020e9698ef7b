#include "foundation/CompositeUnit.h"

#include <cmath>
#include <sstream>
#include <utility>

CompositeUnit::CompositeUnit() : m_coefficient(1.0) {}

CompositeUnit::CompositeUnit(const CompositeUnit& other) = default;

CompositeUnit::CompositeUnit(double coefficient, std::map<CValue::UnitType, Exponent> exponents)
    : m_coefficient(coefficient), m_exponents(std::move(exponents))
{
}

CompositeUnit::CompositeUnit(CValue::UnitType unit) : m_coefficient(1.0)
{
    *this = unit;
}

CompositeUnit::~CompositeUnit() = default;

CompositeUnit& CompositeUnit::operator=(const CompositeUnit& other) = default;

CompositeUnit& CompositeUnit::operator=(CValue::UnitType unit)
{
    // A unit without a definition is a plain number. The lookup never writes
    // to the shared map, so values may be multiplied on several threads.
    const auto it = CValue::m_unitDefinitions.find(unit);
    if (it == CValue::m_unitDefinitions.end())
        return *this = CompositeUnit();
    return *this = it->second;
}

bool CompositeUnit::operator==(const CompositeUnit& other) const
{
    if (this == &other)
        return true;
    // boost::rational keeps its values normalised, so equal exponents have
    // equal numerators and denominators.
    return m_exponents == other.m_exponents;
}

// Exponents are tested through their numerators: comparing a boost 1.74
// rational with a plain int recurses forever under C++20's reversed operators.
void CompositeUnit::addExponents(const CompositeUnit& other, int sign)
{
    // Copied first: other may be this object (u /= u).
    const auto exponents = other.m_exponents;
    for (const auto& [prime, exponent] : exponents) {
        Exponent& mine = m_exponents[prime];
        mine += exponent * sign;
        if (mine.numerator() == 0)
            m_exponents.erase(prime);
    }
}

void CompositeUnit::removeZeroExponents()
{
    std::erase_if(m_exponents, [](const auto& entry) { return entry.second.numerator() == 0; });
}

CompositeUnit& CompositeUnit::operator*=(const CompositeUnit& other)
{
    m_coefficient *= other.m_coefficient;
    addExponents(other, 1);
    return *this;
}

CompositeUnit& CompositeUnit::operator/=(const CompositeUnit& other)
{
    m_coefficient /= other.m_coefficient;
    addExponents(other, -1);
    return *this;
}

CompositeUnit CompositeUnit::operator*(const CompositeUnit& other) const
{
    CompositeUnit result(*this);
    return result *= other;
}

CompositeUnit CompositeUnit::operator/(const CompositeUnit& other) const
{
    CompositeUnit result(*this);
    return result /= other;
}

CompositeUnit& CompositeUnit::sqrt()
{
    m_coefficient = std::sqrt(m_coefficient);
    for (auto& entry : m_exponents)
        entry.second /= 2;
    return *this;
}

CValue::UnitType CompositeUnit::compact()
{
    removeZeroExponents();
    for (CValue::UnitType prime : CValue::m_primeUnits) {
        const auto it = CValue::m_unitDefinitions.find(prime);
        if (it != CValue::m_unitDefinitions.end() && it->second == *this)
            return prime;
    }
    return CValue::UNIT_NONE;
}

double CompositeUnit::getCoef() const
{
    return m_coefficient;
}

std::string CompositeUnit::dump() const
{
    std::ostringstream out;
    for (const auto& [prime, exponent] : m_exponents)
        out << '(' << static_cast<int>(prime) << ' ' << exponent.numerator() << '/'
            << exponent.denominator() << ')';
    out << '\n';
    return out.str();
}
