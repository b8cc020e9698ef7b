#pragma once

#include <string>
#include <string_view>

namespace platform {

// File names and console text reach the operating system as UTF-8.
std::string toUtf8(std::wstring_view text);

// Malformed sequences become U+FFFD.
std::wstring fromUtf8(std::string_view text);

// True when every byte belongs to a well-formed sequence.
bool isUtf8(std::string_view text);

} // namespace platform
