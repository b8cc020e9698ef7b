/*
 * Builds and checks bitmap headers and paints raw 24- or 32-bit pixels into a context's image.
 * SetDIBitsToDevice relies on dibImageBytes both to refuse headers it cannot draw and to learn how
 * many bytes the picture takes, before it reads any pixel.
 */
#include "platform/gui/DeviceIndependentBits.h"

#include "platform/gui/CDC.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace platform::gui {

namespace {

// Far beyond any screen or camera, and small enough that sizes cannot overflow.
constexpr std::int32_t kMaxDibSide = 1 << 16;

} // namespace

BITMAPINFOHEADER dibHeader(int width, int height, int bitsPerPixel)
{
    BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = static_cast<std::uint16_t>(bitsPerPixel);
    return header;
}

std::size_t dibImageBytes(const BITMAPINFOHEADER& header)
{
    const bool drawable = header.biPlanes == 1 && header.biCompression == BI_RGB &&
                          (header.biBitCount == 24 || header.biBitCount == 32) && header.biWidth > 0 &&
                          header.biWidth <= kMaxDibSide && header.biHeight != 0 && header.biHeight <= kMaxDibSide &&
                          header.biHeight >= -kMaxDibSide;
    if (!drawable)
        return 0;
    const std::size_t width = static_cast<std::size_t>(header.biWidth);
    const std::size_t height = static_cast<std::size_t>(std::abs(static_cast<long long>(header.biHeight)));
    // Rounds the row up to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and a
    // stride of 16.
    const std::size_t stride = (width * header.biBitCount / 8 + 3) & ~std::size_t(3);
    return stride * height;
}

} // namespace platform::gui

int SetDIBitsToDevice(CDC* dc, int x, int y, const BITMAPINFOHEADER& header, const void* bits, std::size_t length)
{
    const std::size_t needed = platform::gui::dibImageBytes(header);
    QImage* target = dc ? dc->image() : nullptr;
    // A nonzero size also guarantees a nonzero height, which the stride division below needs.
    if (needed == 0 || !bits || length < needed || !target || target->isNull())
        return 0;
    const int width = header.biWidth;
    const int height = std::abs(header.biHeight);
    const std::size_t stride = needed / static_cast<std::size_t>(height);
    const int bytesPerPixel = header.biBitCount / 8;
    const bool bottomUp = header.biHeight > 0;
    const auto* source = static_cast<const unsigned char*>(bits);
    // Clipping columns here keeps the inner loop free of bounds tests: with x = -2, drawing starts
    // at column 0 and reads source pixel 2.
    const int left = std::max(x, 0);
    const int right = std::min(x + width, target->width());
    for (int row = 0; row < height; ++row) {
        const int targetRow = y + row;
        if (targetRow < 0 || targetRow >= target->height())
            continue;
        // In a bottom-up picture of 4 rows, the top target row comes from source row 3, the last
        // in memory.
        const int sourceRow = bottomUp ? height - 1 - row : row;
        const unsigned char* line = source + static_cast<std::size_t>(sourceRow) * stride;
        for (int column = left; column < right; ++column) {
            // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            const unsigned char* pixel = line + static_cast<std::size_t>(column - x) * bytesPerPixel;
            target->setPixel(column, targetRow, qRgb(pixel[2], pixel[1], pixel[0]));
        }
    }
    return height;
}
