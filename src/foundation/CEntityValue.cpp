/*
 * Gives a CEntityValue its text form by switching on its kind; an empty value and an empty text
 * both come out as the empty string.
 */
#include "foundation/CEntityValue.h"

#include <cwchar>

std::wstring CEntityValue::toText() const
{
    wchar_t buffer[64];
    switch (m_kind) {
    case Kind::Text:
        return m_text;
    case Kind::Int:
        return std::to_wstring(m_int);
    case Kind::UInt:
        return std::to_wstring(m_uint);
    case Kind::Double:
        std::swprintf(buffer, 64, L"%.15g", m_double);
        return buffer;
    case Kind::Empty:
        break;
    }
    return std::wstring();
}
