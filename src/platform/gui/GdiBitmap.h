#pragma once

#include "platform/gui/GdiTypes.h"

#include <QImage>

// The memory behind a bitmap handle. Colour bitmaps are 32-bit (0xAARRGGBB
// words, alpha 0xFF) or 24-bit (blue, green, red bytes); a monochrome bitmap
// keeps one bit per pixel as black or white 32-bit words, so that drawing
// into it can use the colour code and be snapped back to two levels.
struct GdiBitmap {
    QImage image;
    bool monochrome = false;

    static HBITMAP create(int width, int height, int bitsPerPixel);
    static HBITMAP fromImage(const QImage& image);

    int bitsPerPixel() const;
    // 1 for white, 0 for black; only for monochrome bitmaps.
    bool bit(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFFu) != 0; }
    // Turns every pixel of a monochrome bitmap into pure black or white.
    void snapToMonochrome();
    BITMAP describe() const;
};
