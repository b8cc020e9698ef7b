/*
 * Counts the matches, then builds the new string beside the old one, so find and replacement may
 * even be views into text.
 */
#include "platform/TextReplace.h"

namespace platform {

std::size_t replaceAll(std::wstring& text, std::wstring_view find, std::wstring_view replacement)
{
    // An empty find would match at the same place forever in the loop below.
    if (find.empty())
        return 0;
    // Counted first, so that the result is made once at its size.
    std::size_t count = 0;
    for (std::size_t at = text.find(find); at != std::wstring::npos; at = text.find(find, at + find.size()))
        ++count;
    if (count == 0)
        return 0;
    std::wstring result;
    // For "aXXb" with XX replaced by Y: 4 - 2 + 1 = 3.
    result.reserve(text.size() - count * find.size() + count * replacement.size());
    std::size_t kept = 0;
    for (std::size_t at = text.find(find); at != std::wstring::npos; at = text.find(find, kept)) {
        result.append(text, kept, at - kept).append(replacement);
        kept = at + find.size();
    }
    result.append(text, kept);
    text = std::move(result);
    return count;
}

} // namespace platform
