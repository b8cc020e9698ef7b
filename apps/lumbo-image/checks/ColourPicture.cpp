#include "lumbo-image/checks/ColourPicture.h"

namespace lumbo_image {

bool ColourPicture::grab(int display)
{
    merged = grabRgb(display, Picture::ColourOverB);
    velocity.assign(merged.pixels.size(), 0);
    unsigned char* buffer = velocity.data();
    map = pixelMap(display);
    field = ImagedField::current();
    if (merged.empty() || !map.valid || !field.valid() || !lumboGetColorData(display, &buffer, 1, 0, 1))
        return false;
    pixels = colourBox(display);
    box = beamBox(display, map, field.probe);
    return true;
}

} // namespace lumbo_image
