#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>
#include <string>

class UColor {
public:
    UColor();
    UColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Each component keeps the low 8 bits of its int.
    UColor(int red, int green, int blue);
    explicit UColor(COLORREF color);
    UColor(const UColor& other);
    explicit UColor(const std::wstring& text);

    UColor& operator=(const UColor& other);
    bool operator==(const UColor& other) const;
    bool operator!=(const UColor& other) const;

    COLORREF ToColorRef() const;
    std::wstring ToString() const;

    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
