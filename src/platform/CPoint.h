#pragma once

#include "platform/WinGeometry.h"

// A POINT with the constructors and operators the window and drawing code use.
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(std::int32_t px, std::int32_t py) : POINT{px, py} {}
    constexpr CPoint(const POINT& point) : POINT(point) {}

    // Of the derived type on both sides, so that a == b and b == a are one comparison (a POINT converts).
    constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    constexpr CPoint operator+(const POINT& other) const { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const POINT& other) const { return {x - other.x, y - other.y}; }
    void Offset(std::int32_t dx, std::int32_t dy)
    {
        x += dx;
        y += dy;
    }
};
