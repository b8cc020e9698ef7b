#pragma once

#include "platform/WinGeometry.h"

// A SIZE with the constructors and operators the window and drawing code use.
class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(std::int32_t width, std::int32_t height) : SIZE{width, height} {}
    constexpr CSize(const SIZE& size) : SIZE(size) {}

    // Of the derived type on both sides, so that a == b and b == a are one comparison (a SIZE converts).
    constexpr bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
};
