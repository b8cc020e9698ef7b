#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// width x height pixels numbered row by row.
std::vector<std::uint32_t> numbered(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(i);
    return pixels;
}

}  // namespace

TEST(ImageFlip, InvertSwapsRows)
{
    auto pixels = numbered(2, 3);
    sysutil::InvertImage(pixels.data(), 2, -3);  // sizes are taken as absolute values
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{4, 5, 2, 3, 0, 1}));

    std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    sysutil::InvertImageB(bytes.data(), 3, 2, 2);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

TEST(ImageFlip, MirrorSwapsPixelsWithinRows)
{
    auto pixels = numbered(3, 2);
    sysutil::MirrorImage(pixels.data(), -3, 2);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{2, 1, 0, 5, 4, 3}));

    std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    sysutil::MirrorImageB(bytes.data(), 2, 2, 3);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}));
}

TEST(ImageFlip, DegenerateImagesAreLeftAlone)
{
    std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    sysutil::InvertImageB(bytes.data(), -2, 2, 1);
    sysutil::MirrorImageB(bytes.data(), 2, 2, 0);
    sysutil::InvertImage(nullptr, 4, 4);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}
