#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <string>

class UPoint;

class USize {
public:
    USize();
    USize(std::int32_t cx, std::int32_t cy);
    USize(const POINT& point);
    USize(const SIZE& size);
    USize(const UPoint& point);
    USize(const USize& other);
    // The whole value goes to cx; it is not split into low and high words.
    explicit USize(std::uint32_t value);

    USize& operator=(const USize& other);

    bool operator==(const SIZE& size) const;
    bool operator!=(const SIZE& size) const;

    USize operator+(const SIZE& size) const;
    USize operator-(const SIZE& size) const;
    USize operator-() const;
    POINT operator+(const POINT& point) const;
    // The size minus the point: (cx - x, cy - y).
    POINT operator-(const POINT& point) const;
    // The rectangle moved by the size; a null rectangle gives (0, 0, cx, cy).
    RECT operator+(const RECT* rect) const;
    RECT operator-(const RECT* rect) const;
    USize operator*(float factor) const;
    USize operator/(float divisor) const;
    USize& operator+=(const SIZE& size);
    USize& operator-=(const SIZE& size);

    operator POINT() const;
    void SetSize(std::int32_t cx, std::int32_t cy);

    std::wstring ToString() const;

    std::int32_t cx;
    std::int32_t cy;

private:
    RECT offsetRect(const RECT* rect, std::int32_t sign) const;
};
