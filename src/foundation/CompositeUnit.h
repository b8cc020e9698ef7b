#pragma once

#include "foundation/CValue.h"

#include <boost/rational.hpp>

#include <map>
#include <string>

// A unit written as a coefficient times a product of prime units raised to
// rational powers. CValue uses it to name the unit of a product, a quotient or
// a square root.
class CompositeUnit {
public:
    using Exponent = boost::rational<int>;

    CompositeUnit();
    CompositeUnit(const CompositeUnit& other);
    CompositeUnit(CValue::UnitType unit);
    virtual ~CompositeUnit();

    CompositeUnit& operator=(const CompositeUnit& other);
    CompositeUnit& operator=(CValue::UnitType unit);

    bool operator==(const CompositeUnit& other) const;

    CompositeUnit& operator*=(const CompositeUnit& other);
    CompositeUnit& operator/=(const CompositeUnit& other);
    CompositeUnit operator*(const CompositeUnit& other) const;
    CompositeUnit operator/(const CompositeUnit& other) const;

    CompositeUnit& sqrt();
    CValue::UnitType compact();
    double getCoef() const;
    std::string dump() const;

private:
    friend class CValue;

    CompositeUnit(double coefficient, std::map<CValue::UnitType, Exponent> exponents);

    // Adds sign * each exponent of other, dropping entries that reach 0.
    void addExponents(const CompositeUnit& other, int sign);
    void removeZeroExponents();

    double m_coefficient;
    std::map<CValue::UnitType, Exponent> m_exponents;
};
