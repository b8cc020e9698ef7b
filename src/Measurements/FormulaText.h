#pragma once

#include "platform/Utf8.h"

#include <muParser.h>

#include <algorithm>
#include <cwctype>
#include <string>

// Small text helpers shared by the formula code.
namespace FormulaText {

inline bool equalNoCase(const std::wstring& a, const std::wstring& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

// Formula failures travel as parser errors, which the solve turns into its
// error text.
[[noreturn]] inline void raise(const std::wstring& message)
{
    throw mu::ParserError(platform::toUtf8(message));
}

} // namespace FormulaText
