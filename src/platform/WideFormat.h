#pragma once

#include <cstdarg>
#include <string>

// printf-style formatting that reads formats the way the system's texts are
// written:
//  - in a wide format, %s takes a wide string (const wchar_t*) and %S a
//    narrow one (const char*); %c a wide character and %C a narrow one.
//    In a narrow format it is the other way round. %hs/%hc are always
//    narrow, %ls/%ws/%lc/%wc always wide.
//  - %I64d/%I64u/%I64x take a 64-bit integer, %I32d a 32-bit one, %Id a
//    pointer-sized one; %lld, %zu, %jd, %td as in C. %ld reads a native long.
//  - d i u o x X c s f F e E g G a A p %, with flags "-+ #0", widths and
//    precisions (also "*"). %n writes nothing.
// Narrow strings are Windows-1252 text.
namespace platform {

std::wstring wformat(const wchar_t* fmt, ...);
std::wstring vwformat(const wchar_t* fmt, va_list args);

// Writes the formatted text to standard output as UTF-8 and flushes it.
void wprint(const wchar_t* fmt, ...);
void vwprint(const wchar_t* fmt, va_list args);

std::string format(const char* fmt, ...);
std::string vformat(const char* fmt, va_list args);

} // namespace platform
