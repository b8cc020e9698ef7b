#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

// The wide text type of the window-side interfaces: a std::wstring with the
// handful of members those callers use. Indexes and lengths are in wide
// characters; a position outside the text reads as the empty remainder.
class CString {
public:
    CString() = default;
    CString(const wchar_t* text) : m_text(text ? text : L"") {}
    CString(const wchar_t* text, int length);
    CString(std::wstring text) : m_text(std::move(text)) {}
    CString(wchar_t ch, int repeat = 1) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}

    operator const wchar_t*() const { return m_text.c_str(); }
    const std::wstring& str() const { return m_text; }

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    wchar_t GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }

    CString& operator=(const wchar_t* text);
    CString& operator+=(const CString& other);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const wchar_t* b) { return a + CString(b); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString(a) + b; }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_text + b); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.m_text == (b ? b : L""); }
    // Ordinal order of the wide characters, as ordered sets of paths keep it.
    // Only between two CStrings: a wide text on either side keeps comparing
    // as it did.
    template <typename T, typename = std::enable_if_t<std::is_same_v<T, CString>>>
    friend bool operator<(const T& a, const T& b)
    {
        return a.m_text < b.m_text;
    }
    int Compare(const wchar_t* other) const;
    // Case is folded by the C library's wide rules.
    int CompareNoCase(const wchar_t* other) const;

    // -1 when not found.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    int ReverseFind(wchar_t ch) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Non-overlapping, left to right; returns the number of replacements.
    int Replace(const wchar_t* from, const wchar_t* to);
    int Replace(wchar_t from, wchar_t to);
    // Removes every occurrence of the character; returns how many.
    int Remove(wchar_t ch);

    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    // Strips trailing characters found in the set.
    CString& TrimRight(const wchar_t* set);

    CString& MakeLower();
    CString& MakeUpper();

private:
    std::wstring m_text;
};
