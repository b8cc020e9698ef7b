#pragma once

#include <cstdint>
#include <string>

// The value handed to the element handle's attribute and child setters: a
// text, a signed or unsigned integer or a double, or nothing. Its text form is
// what the document stores: integers in decimal (unsigned ones never
// negative), doubles with up to 15 significant digits and "." as the point.
class CEntityValue {
public:
    enum class Kind { Empty, Text, Int, UInt, Double };

    CEntityValue() = default;
    CEntityValue(const wchar_t* text) : m_kind(text ? Kind::Text : Kind::Empty), m_text(text ? text : L"") {}
    CEntityValue(const std::wstring& text) : m_kind(Kind::Text), m_text(text) {}
    CEntityValue(int value) : m_kind(Kind::Int), m_int(value) {}
    CEntityValue(unsigned int value) : m_kind(Kind::UInt), m_uint(value) {}
    CEntityValue(unsigned long value) : m_kind(Kind::UInt), m_uint(value) {}
    CEntityValue(double value) : m_kind(Kind::Double), m_double(value) {}

    Kind kind() const { return m_kind; }
    std::wstring toText() const;

private:
    Kind m_kind = Kind::Empty;
    std::wstring m_text;
    int64_t m_int = 0;
    uint64_t m_uint = 0;
    double m_double = 0.0;
};
