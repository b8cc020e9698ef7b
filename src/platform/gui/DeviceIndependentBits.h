#pragma once

#include "platform/gui/GdiTypes.h"

#include <cstddef>
#include <cstdint>

class CDC;

inline constexpr std::uint32_t BI_RGB = 0;

// The header of a device-independent bitmap: a positive height lists the
// rows bottom-up, a negative one top-down; each row is padded to a whole
// 32-bit word.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = sizeof(BITMAPINFOHEADER);
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = BI_RGB;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

namespace platform::gui {

// The header of an uncompressed picture of one plane.
BITMAPINFOHEADER dibHeader(int width, int height, int bitsPerPixel);

// The bytes of a picture of that header: its padded rows times its height;
// 0 for a header this layer does not draw (not one plane of uncompressed 24
// or 32 bits, or a side of 0 or beyond 65 536).
std::size_t dibImageBytes(const BITMAPINFOHEADER& header);

} // namespace platform::gui

// Copies the picture of the header into the context with its top-left
// corner at (x, y), clipped to the context. bits holds length bytes; a
// picture that needs more is refused. The number of rows copied, 0 when
// refused.
int SetDIBitsToDevice(CDC* dc, int x, int y, const BITMAPINFOHEADER& header, const void* bits, std::size_t length);
