#pragma once

namespace platform {

// The value of a hexadecimal digit ("0" to "9", "A" to "F", "a" to "f"),
// -1 for any other character.
inline int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace platform
