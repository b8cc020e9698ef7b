#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Replaces every occurrence of find in text, left to right and never inside
// a replacement, in one pass over the text: the result is built anew, as
// replacing in place moves the rest of the text at every match. Returns the
// number of occurrences; an empty find replaces nothing.
std::size_t replaceAll(std::wstring& text, std::wstring_view find, std::wstring_view replacement);

} // namespace platform
