/*
 * Converts between wide strings, one code point per character, and the parser's UTF-16, and
 * between numbers and their text. Characters beyond 0xFFFF become surrogate pairs on the way in
 * and are joined again on the way out. The conversions report no errors: bad input gives a
 * replacement character, a clamped number or zero.
 */
#include "foundation/kvzXMLText.h"

#include <climits>
#include <cstdio>
#include <cwchar>

namespace kvzxml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf16(std::u16string& out, char32_t cp)
{
    // A negative wchar_t arrives here as a huge value and is replaced too.
    if (cp > 0x10FFFF)
        cp = kReplacement;
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // For 0x1F600 this leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits
    // 0x200 give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

} // namespace

std::u16string toXml(const wchar_t* text)
{
    std::u16string out;
    if (!text)
        return out;
    for (; *text; ++text)
        appendUtf16(out, static_cast<char32_t>(*text));
    return out;
}

std::u16string toXml(const std::wstring& text)
{
    // Going through the C string ends the text at its first embedded zero.
    return toXml(text.c_str());
}

std::wstring fromXml(const XMLCh* text)
{
    std::wstring out;
    if (!text)
        return out;
    for (; *text; ++text) {
        char16_t c = *text;
        // Looking one unit ahead is within bounds, since the terminator is at worst what is read.
        // A surrogate without its partner is copied as it is.
        if (isHighSurrogate(c) && isLowSurrogate(text[1])) {
            char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10)
                        + (static_cast<char32_t>(text[1]) - 0xDC00);
            out.push_back(static_cast<wchar_t>(cp));
            ++text;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

bool fitsCopy(const std::wstring& text, std::size_t size)
{
    // Strictly less leaves room for the terminator: size 200 takes at most 199 characters.
    return text.size() < size;
}

bool copyOut(const std::wstring& text, wchar_t* buffer, std::size_t size)
{
    // On failure the buffer is left untouched, not cut short or emptied.
    if (!buffer || !fitsCopy(text, size))
        return false;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

int toInt(const std::wstring& text)
{
    // Leading digits are enough, so "12abc" gives 12. A long is wider than an int here, so
    // "3000000000" is read whole and then clamped to INT_MAX.
    long value = std::wcstol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double toDouble(const std::wstring& text)
{
    // The decimal separator is the one of the current C locale.
    return std::wcstod(text.c_str(), nullptr);
}

std::wstring formatInt(int value)
{
    return std::to_wstring(value);
}

std::wstring formatDouble(double value, int decimals)
{
    // "%f" is "%.6f".
    const int precision = decimals < 0 ? 6 : decimals;
    // Sized by a first pass: a large number or many decimals must not be cut.
    int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (length <= 0)
        return {};
    // The extra character takes the terminator snprintf writes and is dropped afterwards: 2.5 with
    // two decimals needs 4 characters plus 1.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, value);
    text.resize(static_cast<std::size_t>(length));
    return std::wstring(text.begin(), text.end());
}

} // namespace kvzxml
