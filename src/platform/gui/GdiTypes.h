#pragma once

#include "platform/WinGeometry.h"

#include <cstdint>

// The drawing vocabulary that the system's interfaces use.
using DWORD = std::uint32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using BOOL = int;

// A device context handle, as the drawing functions of a run-time module
// (the visual styles) take it: it names a CDC (CDC::GetSafeHdc,
// CDC::FromHandle).
struct HDC__;
using HDC = HDC__*;

struct GdiBitmap;
// A bitmap handle names a GdiBitmap; it is freed with DeleteObject.
using HBITMAP = GdiBitmap*;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// Background modes of text drawing.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations. Bits 16 to 23 of a code are its truth table over
// pattern (0xF0), source (0xCC) and target (0xAA).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// A four-operand code for MaskBlt: the foreground operation applies where the
// mask bit is 1, the background one where it is 0.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back)
{
    return ((back << 8) & 0xFF000000u) | fore;
}

struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 0;
};

bool DeleteObject(HBITMAP bitmap);

// Stretch modes of StretchBlt.
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
