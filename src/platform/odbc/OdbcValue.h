#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// One cell of an ODBC result set, or one parameter of a statement: null, an
// integer, a floating-point number, a text or a date with its time of day.
class OdbcValue {
public:
    enum class Kind { Null, Integer, Real, Text, Date };

    OdbcValue() = default;
    OdbcValue(int64_t value) : m_value(value) {}
    OdbcValue(int value) : m_value(int64_t{value}) {}
    OdbcValue(double value) : m_value(value) {}
    OdbcValue(std::wstring value) : m_value(std::move(value)) {}
    OdbcValue(const wchar_t* value) : m_value(std::wstring(value ? value : L"")) {}
    OdbcValue(const COleDateTime& value) : m_value(value) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // A number (a text that reads as one too); 0 otherwise.
    int64_t integer() const;
    // The value as text: numbers in decimal, dates as "YYYY-MM-DD hh:mm:ss",
    // empty for null.
    std::wstring text() const;
    // A date, or a text that reads as one; an invalid date otherwise.
    COleDateTime date() const;

    bool operator==(const OdbcValue& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, int64_t, double, std::wstring, COleDateTime> m_value;
};

// A statement with its parameter values: outside values never become part
// of the text.
struct OdbcStatement {
    std::wstring text;
    std::vector<OdbcValue> parameters;

    bool operator==(const OdbcStatement& other) const = default;
};

} // namespace platform
