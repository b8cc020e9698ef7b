#pragma once

#include "platform/gui/GdiTypes.h"

#include <cstddef>

class CDC;

// Owner of one bitmap handle.
class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Only 1 plane; 1, 24 or 32 bits per pixel. bits, when given, holds rows
    // of bmWidthBytes bytes as GetBitmapBits returns them.
    BOOL CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
    // A colour bitmap like the context's: 32-bit, or monochrome on a
    // monochrome context.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL Attach(HBITMAP bitmap);
    HBITMAP Detach();
    BOOL DeleteObject();

    HBITMAP GetSafeHandle() const { return m_bitmap; }
    operator HBITMAP() const { return m_bitmap; }
    int GetBitmap(BITMAP* info) const;
    // Rows of bmWidthBytes bytes; the count copied (at most size).
    std::size_t GetBitmapBits(std::size_t size, void* bits) const;
    std::size_t SetBitmapBits(std::size_t size, const void* bits);

private:
    HBITMAP m_bitmap = nullptr;
};
