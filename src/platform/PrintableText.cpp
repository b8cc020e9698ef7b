#include "platform/PrintableText.h"

#include <cstdio>

namespace platform {

std::string printableBytes(std::string_view bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (const unsigned char ch : bytes) {
        if (ch >= 0x20 && ch < 0x7F) {
            shown.push_back(static_cast<char>(ch));
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
        shown += escaped;
    }
    return shown;
}

bool hasControlBytes(std::string_view bytes)
{
    for (const unsigned char ch : bytes)
        if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0x7F)
            return true;
    return false;
}

} // namespace platform
