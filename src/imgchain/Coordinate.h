#pragma once

// A pixel position or size in the compound processor's registration.
struct Coordinate {
    int x = 0;
    int y = 0;

    Coordinate operator+(const Coordinate& o) const { return {x + o.x, y + o.y}; }
    Coordinate operator-(const Coordinate& o) const { return {x - o.x, y - o.y}; }
    // Each member divided and truncated.
    Coordinate operator/(double d) const { return {int(x / d), int(y / d)}; }
    int product() const { return x * y; }
    bool operator==(const Coordinate&) const = default;
};
