#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>

// One cell of an index table, or a column given by number or by name: empty,
// a 32-bit integer, a text or a date (with its time of day).
class IndexValue {
public:
    enum class Kind { Empty, Integer, Text, Date };

    IndexValue() = default;
    IndexValue(int32_t value) : m_value(value) {}
    IndexValue(std::wstring value) : m_value(std::move(value)) {}
    IndexValue(const wchar_t* value) : m_value(std::wstring(value ? value : L"")) {}
    IndexValue(const COleDateTime& value) : m_value(value) {}

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }

    // 0 unless an integer.
    int32_t integer() const;
    // An integer in decimal, a date as its date (and time of day when it has
    // one), empty for an empty value.
    std::wstring text() const;
    // The date, or an invalid one for any other kind.
    COleDateTime date() const;

    bool operator==(const IndexValue& other) const { return m_value == other.m_value; }
    bool operator!=(const IndexValue& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, int32_t, std::wstring, COleDateTime> m_value;
};
