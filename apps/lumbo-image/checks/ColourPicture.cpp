#include "lumbo-image/checks/ColourPicture.h"

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/DopplerLimits.h"

#include <algorithm>

namespace lumbo_image {

bool ColourPicture::grab(int display, const simulators::PciSimulatedPhantom& board)
{
    phantom = &board;
    merged = grabRgb(display, Picture::ColourOverB);
    velocity.assign(merged.pixels.size(), 0);
    unsigned char* buffer = velocity.data();
    map = pixelMap(display);
    field = ImagedField::current();
    // The levels span the Doppler shift of half the pulse rate, read as a
    // speed at the presets' speed of sound, as a user reads the scale.
    scale = nyquistSpeed(lumboGetParam("Color Tx Freq"), lumboGetParam("Color PRP"));
    if (merged.empty() || !map.valid || !field.valid() || !lumboGetColorData(display, &buffer, 1, 0, 1))
        return false;
    pixels = colourBox(display);
    box = beamBox(display, map, field.probe);
    return true;
}

std::string ColourPicture::boxSize() const
{
    return format("%d × %d pixels of a %d × %d picture", std::max(pixels.right - pixels.left + 1, 0),
                  std::max(pixels.bottom - pixels.top + 1, 0), merged.width, merged.height);
}

BeamPlace ColourPicture::drawnPlace(double x, double z) const
{
    BeamPlace at = field.probe.place(x, z);
    if (phantom)
        at.along = shownAlong(*phantom, at.along);
    return at;
}

void ColourPicture::drawn(double x, double z, double& drawnX, double& drawnZ) const
{
    const BeamPlace at = drawnPlace(x, z);
    field.probe.position(at.line, at.along, drawnX, drawnZ);
}

} // namespace lumbo_image
