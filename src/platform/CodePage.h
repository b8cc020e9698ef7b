#pragma once

#include <string>
#include <string_view>

namespace platform {

// The system's 8-bit texts are Windows-1252. Every byte maps to exactly one
// wide character (the five bytes the code page leaves undefined map to the
// control characters of the same value), so narrow -> wide -> narrow is
// lossless for every byte sequence.
inline constexpr char kCodePageDefaultChar = '?';

wchar_t cp1252ToWideChar(unsigned char byte);

// Returns false when the character has no byte in the code page.
bool wideCharToCp1252(wchar_t ch, char& out);

std::wstring cp1252ToWide(std::string_view text);

// Characters outside the code page become kCodePageDefaultChar.
std::string wideToCp1252(std::wstring_view text);

} // namespace platform
