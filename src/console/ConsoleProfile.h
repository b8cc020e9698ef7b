#pragma once

#include <string>

// The console library's profile readers: the host program's profile values
// under "Software\Kestrava\Orvena\" and the section, or the default when
// the value is missing or of another type.
int ConsoleGetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue);
std::wstring ConsoleGetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue);
