#pragma once

#include <cstdint>
#include <vector>

class QImage;

// A tab's picture as the visual-style tab control turns it: a 24-bit
// bottom-up device-independent bitmap, each row padded to 4 bytes (row 0
// is the bottom scan line).
struct TabItemBits {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    static int stride(int width) { return (width * 3 + 3) & ~3; }
    // Blue, green, red at column x of the scan line (from the bottom).
    std::uint8_t* pixel(int x, int scanLine) { return bits.data() + scanLine * stride(width) + x * 3; }
    const std::uint8_t* pixel(int x, int scanLine) const
    {
        return bits.data() + scanLine * stride(width) + x * 3;
    }
};

TabItemBits TabItemBitsFromImage(const QImage& image);
QImage TabItemBitsToImage(const TabItemBits& bits);

// Turns count scan lines from first upside down among themselves, as
// reading them as a bottom-up image and writing them back as a top-down
// one does; lines outside the bitmap are left out.
void MirrorTabItemBits(TabItemBits& bits, int first, int count);
// The pixel in column x of row y (rows counted from the top) goes to
// column y of row x of a new bitmap of height x width, whose rows are
// written from its bottom up (bottomUp) or from its top down.
TabItemBits TransposeTabItemBits(const TabItemBits& bits, bool bottomUp);
