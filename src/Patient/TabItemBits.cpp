/*
 * Converts a tab picture between QImage and 24-bit bottom-up bits, and mirrors or transposes those
 * bits. QImage counts rows from the top, so both conversions flip the row number. The bits hold no
 * alpha, so a round trip loses it.
 */
#include "Patient/TabItemBits.h"

#include <QImage>

#include <algorithm>

TabItemBits TabItemBitsFromImage(const QImage& image)
{
    TabItemBits out;
    out.width = image.width();
    out.height = image.height();
    // The zero fill also sets the padding bytes: 5 pixels need 15 bytes, and the stride is 16.
    out.bits.assign(static_cast<std::size_t>(TabItemBits::stride(out.width) * out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const QRgb colour = image.pixel(x, y);
            std::uint8_t* p = out.pixel(x, out.height - 1 - y);
            p[0] = static_cast<std::uint8_t>(qBlue(colour));
            p[1] = static_cast<std::uint8_t>(qGreen(colour));
            p[2] = static_cast<std::uint8_t>(qRed(colour));
        }
    return out;
}

QImage TabItemBitsToImage(const TabItemBits& bits)
{
    QImage image(bits.width, bits.height, QImage::Format_RGB32);
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x) {
            const std::uint8_t* p = bits.pixel(x, bits.height - 1 - y);
            image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    return image;
}

void MirrorTabItemBits(TabItemBits& bits, int first, int count)
{
    first = std::max(first, 0);
    // Trims the range to the lines that remain: first 4 and count 5 in 6 lines leave 2. A result
    // below 2 swaps nothing.
    count = std::min(count, bits.height - first);
    const int stride = TabItemBits::stride(bits.width);
    for (int i = 0; i < count / 2; ++i) {
        auto low = bits.bits.begin() + (first + i) * stride;
        auto high = bits.bits.begin() + (first + count - 1 - i) * stride;
        std::swap_ranges(low, low + stride, high);
    }
}

TabItemBits TransposeTabItemBits(const TabItemBits& bits, bool bottomUp)
{
    TabItemBits out;
    out.width = bits.height;
    out.height = bits.width;
    out.bits.assign(static_cast<std::size_t>(TabItemBits::stride(out.width) * out.height), 0);
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x) {
            const std::uint8_t* from = bits.pixel(x, bits.height - 1 - y);
            // Row x of the new bitmap, as the order of writing places it.
            std::uint8_t* to = out.pixel(y, bottomUp ? x : out.height - 1 - x);
            std::copy(from, from + 3, to);
        }
    return out;
}
