/*
 * Checks SetDIBitsToDevice by drawing a small red and green picture on a black 4 by 4 context and
 * reading pixels back. The sign of the height decides the row order, and the result is the number
 * of rows taken, or 0 for a refused picture.
 */
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DeviceIndependentBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DibTarget {
    CDC dc;
    CBitmap bitmap;
    DibTarget()
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(4, 4, 1, 32, nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(CRect(0, 0, 4, 4), RGB(0, 0, 0));
    }
};

// Two rows of three 24-bit pixels, blue-green-red bytes, each row padded to
// 12 bytes: the first row red, the second green.
std::vector<unsigned char> twoRows()
{
    std::vector<unsigned char> bits(24, 0);
    for (int x = 0; x < 3; ++x) {
        // For the last pixel, x = 2, these are byte 8 for red in the first row and byte 12 + 6 + 1
        // = 19 for green in the second.
        bits[x * 3 + 2] = 255;
        bits[12 + x * 3 + 1] = 255;
    }
    return bits;
}

using platform::gui::dibHeader;

TEST(DeviceIndependentBitsTest, RowsLieBottomUpForAPositiveHeightAndTopDownForANegativeOne)
{
    const std::vector<unsigned char> bits = twoRows();
    DibTarget up;
    EXPECT_EQ(SetDIBitsToDevice(&up.dc, 1, 1, dibHeader(3, 2, 24), bits.data(), bits.size()), 2);
    // Bottom up, the first row in memory is the lowest one drawn: red lies at y = 2 and the green
    // second row above it at y = 1.
    EXPECT_EQ(up.dc.GetPixel(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(up.dc.GetPixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(up.dc.GetPixel(0, 0), RGB(0, 0, 0));
    DibTarget down;
    EXPECT_EQ(SetDIBitsToDevice(&down.dc, 1, 1, dibHeader(3, -2, 24), bits.data(), bits.size()), 2);
    EXPECT_EQ(down.dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(down.dc.GetPixel(3, 2), RGB(0, 255, 0));
}

TEST(DeviceIndependentBitsTest, ShortOrUnknownPicturesAreRefused)
{
    const std::vector<unsigned char> bits = twoRows();
    DibTarget target;
    EXPECT_EQ(platform::gui::dibImageBytes(dibHeader(3, 2, 24)), 24u);
    // One byte less than the 24 that the header calls for is enough to refuse the whole picture.
    EXPECT_EQ(SetDIBitsToDevice(&target.dc, 0, 0, dibHeader(3, 2, 24), bits.data(), 23), 0);
    for (const BITMAPINFOHEADER& odd :
         {dibHeader(3, 2, 16), dibHeader(0, 2, 24), dibHeader(3, 0, 24), dibHeader(70000, 1, 24)})
        EXPECT_EQ(SetDIBitsToDevice(&target.dc, 0, 0, odd, bits.data(), bits.size()), 0);
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(0, 0, 0));
    // Beyond the context's edge the picture is cut.
    EXPECT_EQ(SetDIBitsToDevice(&target.dc, 2, 3, dibHeader(3, 2, 24), bits.data(), bits.size()), 2);
    // Placed at 2,3 the picture would cover x 2 to 4 and y 3 to 4, so only its green top row
    // shows, in two pixels. The result still counts both rows.
    EXPECT_EQ(target.dc.GetPixel(3, 3), RGB(0, 255, 0));
}

} // namespace
