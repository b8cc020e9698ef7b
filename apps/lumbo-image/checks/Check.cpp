#include "lumbo-image/checks/Check.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace lumbo_image {

std::string format(const char* pattern, ...)
{
    va_list values;
    va_start(values, pattern);
    va_list again;
    va_copy(again, values);
    // As long as the text comes out: a check's line names many figures.
    const int length = std::vsnprintf(nullptr, 0, pattern, values);
    va_end(values);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

std::string counted(long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

Check notChecked(const std::string& what, const std::string& why)
{
    return {true, what + ": not checked: " + why, false};
}

} // namespace lumbo_image
