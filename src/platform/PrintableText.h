#pragma once

#include <string>
#include <string_view>

namespace platform {

// The bytes as they can be shown on a terminal or in a log line: printable
// ASCII as it stands, every other byte as \xNN.
std::string printableBytes(std::string_view bytes);

// True when the text holds a byte no text file has: a control character
// other than tab, line feed and carriage return, or DEL.
bool hasControlBytes(std::string_view bytes);

} // namespace platform
