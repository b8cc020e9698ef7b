/*
 * Builds, copies and clears tagged values. Each factory starts from an empty variant and sets the
 * tag with the one matching field. Arrays are reached through array(), whichever pointer holds
 * them.
 */
#include "platform/Variant.h"

Variant::Variant(const Variant& other)
    : m_type(other.m_type), m_int(other.m_int), m_double(other.m_double), m_string(other.m_string),
      m_bool(other.m_bool)
{
    // m_referred is deliberately left null: a copy of a referring variant gets its own array in
    // m_owned.
    if (const SafeArray* source = other.array())
        m_owned = source->Copy();
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // The copy is made first, so if it throws the target is unchanged. The second step is the
        // move assignment and doesn't recurse.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant Variant::Int(std::int32_t value)
{
    Variant v;
    v.m_type = VT_I4;
    v.m_int = value;
    return v;
}

Variant Variant::Double(double value)
{
    Variant v;
    v.m_type = VT_R8;
    v.m_double = value;
    return v;
}

Variant Variant::String(BSTR value)
{
    Variant v;
    v.m_type = VT_BSTR;
    v.m_string = std::move(value);
    return v;
}

Variant Variant::Bool(bool value)
{
    Variant v;
    v.m_type = VT_BOOL;
    v.m_bool = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::Owning(std::unique_ptr<SafeArray> array)
{
    Variant v;
    if (array) {
        v.m_type = VT_ARRAY;
        v.m_owned = std::move(array);
    }
    return v;
}

Variant Variant::Referring(SafeArray* array)
{
    Variant v;
    if (array) {
        v.m_type = VT_ARRAY;
        v.m_referred = array;
    }
    return v;
}

VARTYPE Variant::Type() const
{
    // m_type holds only VT_ARRAY; the element kind comes from the array, so doubles give VT_ARRAY
    // | VT_R8.
    if (const SafeArray* a = array())
        return static_cast<VARTYPE>(VT_ARRAY | a->ElementType());
    return m_type;
}

void Variant::Clear()
{
    *this = Variant();
}
