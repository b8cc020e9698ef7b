/*
 * Fetches a display's picture into a buffer sized from the dimensions the display reports just
 * before, and hands back an image that stays empty unless both the dimensions and the pixels were
 * got.
 */
#include "lumbo-image/session/ImageGrab.h"

namespace lumbo_image {

bool isGrey(std::uint32_t xrgb)
{
    const unsigned r = (xrgb >> 16) & 0xFF, g = (xrgb >> 8) & 0xFF, b = xrgb & 0xFF;
    return r == g && g == b;
}

RgbImage grabRgb(int display, Picture picture)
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
    // Filled in only once the fetch has succeeded, so an empty image has no width or height
    // either.
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

} // namespace lumbo_image
