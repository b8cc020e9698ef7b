#pragma once

#include <cstdint>

// A 128-bit globally unique identifier in the platform's field layout.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    bool isNull() const;
};

// A new random identifier (libuuid); false, with the null identifier, when
// none could be made.
bool CoCreateGuid(GUID* guid);
