#include "Check.h"

#include <cstdarg>
#include <cstdio>

namespace lumbo_image {

std::string format(const char* pattern, ...)
{
    char text[320];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(text, sizeof text, pattern, values);
    va_end(values);
    return text;
}

Check notChecked(const std::string& what, const std::string& why)
{
    return {true, what + ": not checked: " + why, false};
}

} // namespace lumbo_image
