/*
 * Keeps the two forms of a text in step. Text given in one form goes through setNarrow or setWide,
 * which stores it as it came and derives the other from it. Copying and moving between objects
 * carries both forms over without converting again.
 */
#include "foundation/kvzString.h"

#include "platform/CodePage.h"

#include <cstring>
#include <cwchar>
#include <utility>

// Exchanging leaves the source empty in both forms, where a plain string move leaves its content
// unspecified.
kvzString::kvzString(kvzString&& other) noexcept
    : m_narrow(std::exchange(other.m_narrow, {}))
    , m_wide(std::exchange(other.m_wide, {}))
{
}

kvzString::kvzString(const char* text)
{
    setNarrow(text ? std::string(text) : std::string());
}

kvzString::kvzString(const wchar_t* text)
{
    setWide(text ? std::wstring(text) : std::wstring());
}

kvzString::kvzString(std::string text)
{
    setNarrow(std::move(text));
}

kvzString::kvzString(std::wstring text)
{
    setWide(std::move(text));
}

kvzString& kvzString::operator=(const char* text)
{
    setNarrow(text ? std::string(text) : std::string());
    return *this;
}

kvzString& kvzString::operator=(const wchar_t* text)
{
    setWide(text ? std::wstring(text) : std::wstring());
    return *this;
}

// The by-value parameter is copied before anything here changes, so a failed copy leaves this
// object as it was.
kvzString& kvzString::operator=(kvzString other)
{
    m_narrow.swap(other.m_narrow);
    m_wide.swap(other.m_wide);
    return *this;
}

kvzString& kvzString::operator=(std::string text)
{
    setNarrow(std::move(text));
    return *this;
}

kvzString& kvzString::operator=(std::wstring text)
{
    setWide(std::move(text));
    return *this;
}

bool kvzString::operator==(const kvzString& other) const
{
    // Different wide texts can share one narrow form, so equality needs both.
    return m_narrow == other.m_narrow && m_wide == other.m_wide;
}

bool kvzString::operator==(const std::string& text) const
{
    return m_narrow == text;
}

bool kvzString::operator==(const char* text) const
{
    return m_narrow == text;
}

bool kvzString::operator==(const std::wstring& text) const
{
    return m_wide == text;
}

bool kvzString::operator==(const wchar_t* text) const
{
    return m_wide == text;
}

// False means text was null; an empty text gives true and an empty out.
bool kvzString::ansiToUnicode(const char* text, std::wstring& out) const
{
    out.clear();
    if (!text)
        return false;
    out = platform::cp1252ToWide(std::string_view(text, std::strlen(text)));
    return true;
}

bool kvzString::unicodeToAnsi(const wchar_t* text, std::string& out) const
{
    out.clear();
    if (!text)
        return false;
    out = platform::wideToCp1252(std::wstring_view(text, std::wcslen(text)));
    return true;
}

void kvzString::setNarrow(std::string text)
{
    m_narrow = std::move(text);
    // The conversion stops at the first zero: three characters a, zero, b stay whole in m_narrow,
    // but m_wide gets only a.
    ansiToUnicode(m_narrow.c_str(), m_wide);
}

void kvzString::setWide(std::wstring text)
{
    m_wide = std::move(text);
    unicodeToAnsi(m_wide.c_str(), m_narrow);
}
