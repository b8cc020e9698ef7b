/*
 * Plain values that the imaging layer passes around: status codes, pixel formats, colours, points,
 * rectangles and encoder descriptions. Colour is the one with logic: it packs four 8-bit channels
 * into one 32-bit number and unpacks them by shifting.
 */
#pragma once

#include "platform/gui/GdiTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The value types of the GDI+-style imaging layer.
namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, FileNotFound = 10,
              UnknownImageFormat = 13, UnsupportedGdiplusVersion = 17 };

using PixelFormat = std::int32_t;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

using ARGB = std::uint32_t;

class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : m_value(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_value(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB value) : m_value(value) {}

    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        // Alpha takes the top byte, then red, green and blue: 255, 0x12, 0x34, 0x56 give
        // 0xFF123456. Each byte is widened to unsigned first, as a plain BYTE would be promoted to
        // int and an alpha of 128 or more would reach its sign bit.
        return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
    }
    // An opaque colour from a COLORREF (0x00bbggrr).
    void SetFromCOLORREF(COLORREF c) { m_value = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    // The cast to BYTE drops the channels above the wanted one: for 0xFF123456, GetR shifts to
    // 0xFF12 and keeps 0x12.
    BYTE GetA() const { return BYTE(m_value >> 24); }
    BYTE GetR() const { return BYTE(m_value >> 16); }
    BYTE GetG() const { return BYTE(m_value >> 8); }
    BYTE GetB() const { return BYTE(m_value); }
    ARGB GetValue() const { return m_value; }
    bool operator==(const Color& other) const { return m_value == other.m_value; }

private:
    // A default colour is opaque black, not transparent.
    ARGB m_value = 0xFF000000u;
};

struct PointF {
    PointF() = default;
    PointF(float x, float y) : X(x), Y(y) {}
    float X = 0;
    float Y = 0;
};

struct Rect {
    Rect() = default;
    Rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : X(x), Y(y), Width(width), Height(height)
    {
    }
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

enum Unit { UnitPixel = 2 };

struct CLSID {
    // Zeroed by default; equality compares all 16 bytes.
    std::array<std::uint8_t, 16> bytes{};
    bool operator==(const CLSID& other) const = default;
};

struct ImageCodecInfo {
    CLSID Clsid;
    std::wstring MimeType;
};

// The encoders this layer writes with: BMP, JPEG, GIF, TIFF and PNG.
const std::vector<ImageCodecInfo>& GetImageEncoders();

} // namespace Gdiplus
