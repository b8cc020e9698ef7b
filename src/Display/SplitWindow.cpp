/*
 * Joins two equally sized images side by side and cuts a measurement region into two halves.
 */
#include "Display/SplitWindow.h"

#include <cstddef>
#include <cstring>
#include <utility>

unsigned char* SplitWindow::JoinRows(unsigned char* split, const unsigned char* first, const unsigned char* second,
                                     int width, int height, bool swap)
{
    if (!split || !first || !second)
        return split;
    if (swap)
        std::swap(first, second);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // The joined row is twice as long, hence 2 * at: with width 100, row 3 is read from byte
        // 1200 and written to bytes 2400 and 2800.
        const std::size_t at = static_cast<std::size_t>(y) * row;
        std::memcpy(split + 2 * at, first + at, row);
        std::memcpy(split + 2 * at + row, second + at, row);
    }
    return split;
}

int SplitWindow::CutFirstUnflagged(std::vector<SRegion>& regions)
{
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (regions[i].flag)
            continue;
        // Copied before the cut so that it keeps the old right edge; a region from 10 to 111
        // becomes 10 to 60 and 60 to 111.
        SRegion right = regions[i];
        CRect& rect = regions[i].pixelRect;
        rect.right = rect.left + (rect.right - rect.left) / 2;
        right.pixelRect.left = rect.right;
        // This may move the vector's storage and invalidate rect, so rect must not be used after
        // it.
        regions.push_back(right);
        break;
    }
    return static_cast<int>(regions.size());
}
