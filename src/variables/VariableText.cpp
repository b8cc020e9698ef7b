#include "variables/VariableText.h"

#include "platform/WideFormat.h"
#include "sysutil/UTextForm.h"

#include <cfloat>
#include <charconv>
#include <cwctype>

namespace VariableText {

namespace {

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Copies the digits at text[pos...] into out and returns how many.
std::size_t takeDigits(const std::wstring& text, std::size_t& pos, std::string& out)
{
    std::size_t count = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++count)
        out.push_back(static_cast<char>(text[pos]));
    return count;
}

} // namespace

int ReadInt(const std::wstring& text)
{
    return UTextForm::toInt(text);
}

double ReadNumber(const std::wstring& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::iswspace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
        negative = text[pos++] == L'-';
    // Only the decimal form is read: no "inf", "nan" or hexadecimal.
    std::string number;
    std::size_t digits = takeDigits(text, pos, number);
    if (pos < text.size() && text[pos] == L'.') {
        number.push_back('.');
        ++pos;
        digits += takeDigits(text, pos, number);
    }
    if (digits == 0)
        return 0.0;
    if (pos + 1 < text.size() && (text[pos] == L'e' || text[pos] == L'E')) {
        std::size_t exponentPos = pos + 1;
        std::string exponent = "e";
        if (text[exponentPos] == L'+' || text[exponentPos] == L'-')
            exponent.push_back(static_cast<char>(text[exponentPos++]));
        if (takeDigits(text, exponentPos, exponent) > 0)
            number += exponent;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        value = number.find("e-") != std::string::npos ? 0.0 : DBL_MAX;
    return negative ? -value : value;
}

std::vector<int> ReadIntList(const std::wstring& text)
{
    std::vector<int> values;
    std::size_t start = 0;
    while (start < text.size()) {
        values.push_back(UTextForm::toInt(text.c_str() + start));
        const std::size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return values;
}

std::wstring FormatInt(int value)
{
    return platform::wformat(L"%d", value);
}

std::wstring FormatFloat(float value)
{
    return platform::wformat(L"%f", static_cast<double>(value));
}

std::wstring FormatIntList(const std::vector<int>& values)
{
    std::wstring text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += L',';
        text += FormatInt(values[i]);
    }
    return text;
}

} // namespace VariableText
