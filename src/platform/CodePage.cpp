/*
 * Converts between bytes and wide characters by value, except for 0x80 to 0x9F, which go through
 * one table. Narrowing searches that same table backwards, so the two directions cannot drift
 * apart.
 */
#include "platform/CodePage.h"

#include <array>

namespace platform {

namespace {

// 0x80..0x9F of Windows-1252; the undefined bytes keep their own value.
constexpr std::array<wchar_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

wchar_t cp1252ToWideChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return static_cast<wchar_t>(byte);
}

bool wideCharToCp1252(wchar_t ch, char& out)
{
    const auto code = static_cast<unsigned long>(ch);
    // Codes 0x80 to 0x9F are left to the table search: 0x81 is found there and keeps its value,
    // while 0x80 is not and is refused.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        out = static_cast<char>(code);
        return true;
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (static_cast<unsigned long>(kHighControls[i]) == code) {
            // The position gives the byte: 0x20AC stands at index 0 and becomes 0x80.
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::wstring cp1252ToWide(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(cp1252ToWideChar(static_cast<unsigned char>(c)));
    return out;
}

std::string wideToCp1252(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        // Set beforehand because a refused character leaves c untouched.
        char c = kCodePageDefaultChar;
        wideCharToCp1252(ch, c);
        out.push_back(c);
    }
    return out;
}

} // namespace platform
