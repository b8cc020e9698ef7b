#pragma once

#include "platform/AutomationTypes.h"
#include "platform/SafeArray.h"

#include <cstdint>
#include <memory>
#include <string>

// A tagged value of the automation layer: empty, a 32-bit integer, a double,
// a string, a boolean, or an array. A variant owns the array it was given,
// or refers to one that someone else keeps (locked) without owning it.
// Copying a variant copies its array, so every copy can be changed on its
// own; the copy owns its array.
class Variant {
public:
    Variant() = default;
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&&) noexcept = default;
    Variant& operator=(Variant&&) noexcept = default;
    ~Variant() = default;

    static Variant Int(std::int32_t value);
    static Variant Double(double value);
    static Variant String(BSTR value);
    static Variant Bool(bool value);
    // Null gives an empty variant.
    static Variant Owning(std::unique_ptr<SafeArray> array);
    static Variant Referring(SafeArray* array);

    // VT_EMPTY, VT_I4, VT_R8, VT_BSTR, VT_BOOL, or VT_ARRAY | element kind.
    VARTYPE Type() const;
    bool IsArray() const { return array() != nullptr; }

    std::int32_t IntValue() const { return m_int; }
    double DoubleValue() const { return m_double; }
    const BSTR& StringValue() const { return m_string; }
    VARIANT_BOOL BoolValue() const { return m_bool; }
    // Null unless an array.
    SafeArray* array() const { return m_owned ? m_owned.get() : m_referred; }

    // Back to empty; an owned array is destroyed.
    void Clear();

private:
    VARTYPE m_type = VT_EMPTY;
    std::int32_t m_int = 0;
    double m_double = 0;
    BSTR m_string;
    VARIANT_BOOL m_bool = VARIANT_FALSE;
    std::unique_ptr<SafeArray> m_owned;
    SafeArray* m_referred = nullptr;
};
