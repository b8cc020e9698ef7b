#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <string>

class UPoint {
public:
    UPoint();
    UPoint(std::int32_t x, std::int32_t y);
    UPoint(const POINT& point);
    UPoint(const SIZE& size);
    UPoint(const UPoint& other);
    explicit UPoint(const std::wstring& text);

    UPoint& operator=(const UPoint& other);
    UPoint& operator=(const POINT& point);

    bool operator==(const UPoint& other) const;
    bool operator!=(const UPoint& other) const;
    bool operator==(const POINT& point) const;
    bool operator!=(const POINT& point) const;

    UPoint& operator+=(const UPoint& other);
    UPoint& operator-=(const UPoint& other);
    UPoint& operator+=(const POINT& point);
    UPoint& operator-=(const POINT& point);

    // Orders by x, then by y, so points can key sorted containers.
    bool operator<(const UPoint& other) const;

    operator POINT() const;
    operator SIZE() const;

    std::wstring ToString() const;

    std::int32_t x;
    std::int32_t y;
};
