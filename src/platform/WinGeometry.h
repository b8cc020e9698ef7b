#pragma once

#include <cstdint>

// The Windows geometry structures that the value types convert to and from.
// The members are the 32-bit LONG fields of the original structures.
struct POINT {
    std::int32_t x;
    std::int32_t y;
};

struct SIZE {
    std::int32_t cx;
    std::int32_t cy;
};

struct RECT {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// 0x00bbggrr: red in bits 0 to 7, green in 8 to 15, blue in 16 to 23.
using COLORREF = std::uint32_t;
