/*
 * Implements searching, slicing, replacing, trimming and case changes on the wrapped std::wstring.
 * Null text arguments are treated as empty or as nothing to find, and the slicing methods pass
 * their int arguments through clampIndex, so they shorten the result where std::wstring would
 * throw. Methods that edit in place return the object itself for chaining, or the number of
 * characters or matches affected.
 */
#include "platform/CString.h"

#include "platform/TextReplace.h"

#include <algorithm>
#include <cwctype>

namespace {

// Brings an int into 0..size: for size 6, -1 becomes 0 and 10 becomes 6.
std::size_t clampIndex(int index, std::size_t size)
{
    if (index < 0)
        return 0;
    return std::min(static_cast<std::size_t>(index), size);
}

} // namespace

CString::CString(const wchar_t* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<std::size_t>(length));
}

CString& CString::operator=(const wchar_t* text)
{
    m_text = text ? text : L"";
    return *this;
}

CString& CString::operator+=(const CString& other)
{
    m_text += other.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text += ch;
    return *this;
}

int CString::Compare(const wchar_t* other) const
{
    return m_text.compare(other ? other : L"");
}

int CString::CompareNoCase(const wchar_t* other) const
{
    // Works on copies, since MakeLower changes the text in place.
    CString a(*this), b(other);
    return a.MakeLower().Compare(b.MakeLower());
}

int CString::Find(wchar_t ch, int start) const
{
    // A negative start searches from the beginning; one past the end finds nothing.
    const auto pos = m_text.find(ch, clampIndex(start, m_text.size()));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* sub, int start) const
{
    if (!sub)
        return -1;
    // Unlike the search for a single character, a start outside the text is refused here, not
    // clamped. A start equal to the length is allowed, but only an empty text matches there.
    if (start < 0 || static_cast<std::size_t>(start) > m_text.size())
        return -1;
    const auto pos = m_text.find(sub, static_cast<std::size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const
{
    const auto pos = m_text.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const
{
    return CString(m_text.substr(0, clampIndex(count, m_text.size())));
}

CString CString::Right(int count) const
{
    // Clamped first so that the subtraction cannot wrap: a count beyond the length returns the
    // whole text.
    const std::size_t n = clampIndex(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(clampIndex(first, m_text.size())));
}

CString CString::Mid(int first, int count) const
{
    const std::size_t begin = clampIndex(first, m_text.size());
    // The count is limited to what follows begin: Mid(4, 10) of "abcdef" starts at 4, takes 2 and
    // returns "ef".
    return CString(m_text.substr(begin, clampIndex(count, m_text.size() - begin)));
}

int CString::Replace(const wchar_t* from, const wchar_t* to)
{
    return static_cast<int>(platform::replaceAll(m_text, from ? from : L"", to ? to : L""));
}

int CString::Replace(wchar_t from, wchar_t to)
{
    int count = 0;
    for (wchar_t& c : m_text)
        if (c == from) {
            c = to;
            ++count;
        }
    return count;
}

int CString::Remove(wchar_t ch)
{
    const auto before = m_text.size();
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

CString& CString::Trim()
{
    // The right end goes first, leaving fewer characters for TrimLeft to move.
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft()
{
    // For text that is all white space this is the end, and the erase empties the string.
    const auto it = std::find_if(m_text.begin(), m_text.end(), [](wchar_t c) { return !std::iswspace(c); });
    m_text.erase(m_text.begin(), it);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && std::iswspace(m_text.back()))
        m_text.pop_back();
    return *this;
}

CString& CString::TrimRight(const wchar_t* set)
{
    // A null or empty set matches no character, so the text stays unchanged.
    const std::wstring chars = set ? set : L"";
    while (!m_text.empty() && chars.find(m_text.back()) != std::wstring::npos)
        m_text.pop_back();
    return *this;
}

CString& CString::MakeLower()
{
    for (wchar_t& c : m_text)
        c = static_cast<wchar_t>(std::towlower(c));
    return *this;
}

CString& CString::MakeUpper()
{
    for (wchar_t& c : m_text)
        c = static_cast<wchar_t>(std::towupper(c));
    return *this;
}
