#pragma once

#include <string>

// One text held in both its narrow (Windows-1252) and wide forms, so that a
// caller can build it from either and hand out the other.
class kvzString {
public:
    kvzString() = default;
    kvzString(const kvzString& other) = default;
    kvzString(kvzString&& other) noexcept;
    kvzString(const char* text);
    kvzString(const wchar_t* text);
    kvzString(std::string text);
    kvzString(std::wstring text);
    ~kvzString() = default;

    kvzString& operator=(const char* text);
    kvzString& operator=(const wchar_t* text);
    kvzString& operator=(kvzString other);
    kvzString& operator=(std::string text);
    kvzString& operator=(std::wstring text);

    bool operator==(const kvzString& other) const;
    bool operator==(const std::string& text) const;
    bool operator==(const char* text) const;
    bool operator==(const std::wstring& text) const;
    bool operator==(const wchar_t* text) const;
    bool operator!=(const kvzString& other) const { return !(*this == other); }
    bool operator!=(const std::string& text) const { return !(*this == text); }
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator!=(const std::wstring& text) const { return !(*this == text); }
    bool operator!=(const wchar_t* text) const { return !(*this == text); }

    // Valid until the object is next assigned or destroyed.
    operator const char*() const { return m_narrow.c_str(); }
    operator const wchar_t*() const { return m_wide.c_str(); }

protected:
    // Both convert up to the first zero character; the output is emptied
    // first, so a null input leaves it empty.
    bool ansiToUnicode(const char* text, std::wstring& out) const;
    bool unicodeToAnsi(const wchar_t* text, std::string& out) const;

private:
    void setNarrow(std::string text);
    void setWide(std::wstring text);

    std::string m_narrow;
    std::wstring m_wide;
};
