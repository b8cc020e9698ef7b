#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <string>

// A rectangle; nothing keeps it normalised.
class URect {
public:
    URect();
    URect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    URect(const POINT& topLeft, const SIZE& size);
    URect(const RECT& rect);
    URect(const URect& other);
    explicit URect(const std::wstring& text);

    URect& operator=(const URect& other);
    bool operator==(const URect& other) const;
    bool operator!=(const URect& other) const;

    std::int32_t Width(bool inclusive) const;
    std::int32_t Height() const;
    void NormalizeRect();
    void OffsetRect(std::int32_t dx, std::int32_t dy);
    void OffsetRect(const POINT& point);
    void OffsetRect(const SIZE& size);
    // True only strictly inside: points on any edge are outside.
    bool PtInRect(const POINT& point) const;
    void SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    URect& UnionRect(const URect& other);
    RECT ToRect() const;

    // Written top, bottom, left, right.
    std::wstring ToString() const;

    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};
