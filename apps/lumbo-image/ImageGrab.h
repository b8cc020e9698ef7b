// The images of the imaging SDK's displays, fetched through its plain
// functions alone, as 32-bit XRGB pictures or plain grey levels.
#pragma once

#include "lumbo/lumbo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbo_image {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The brightness of a pixel: the largest of its three channels.
    int level(int x, int y) const
    {
        const std::uint32_t p = at(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > g ? (r > b ? r : b) : (g > b ? g : b);
    }
};

inline bool isGrey(std::uint32_t xrgb)
{
    const unsigned r = (xrgb >> 16) & 0xFF, g = (xrgb >> 8) & 0xFF, b = xrgb & 0xFF;
    return r == g && g == b;
}

// Which picture of a display: its own XRGB image, or colour merged over B.
enum class Picture { Display, ColourOverB };

// The display's current picture; empty when the display has none yet.
inline RgbImage grabRgb(int display, Picture picture = Picture::Display)
{
    RgbImage image;
    int width = 0;
    int height = 0;
    if (!lumboGetDisplayDimensions(display, &width, &height) || width <= 0 || height <= 0)
        return image;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t* buffer = pixels.data();
    void* untyped = buffer;
    const int fetched = picture == Picture::ColourOverB ? lumboGetColorImage(display, &buffer)
                                                        : lumboGetBwImage(display, &untyped, 1);
    if (!fetched)
        return image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

} // namespace lumbo_image
