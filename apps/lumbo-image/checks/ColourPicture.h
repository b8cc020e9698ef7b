// The colour box of a B display as the colour check reads it: the picture
// with colour over B, the velocity level of each pixel, and where each pixel
// lies in the phantom and along the probe's lines.
#pragma once

#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/checks/FlowCheck.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomTargets.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lumbo_image {

struct ColourPicture {
    RgbImage merged;
    std::vector<unsigned char> velocity; // a level a pixel of `merged`
    PixelMap map;
    ImagedField field;
    PixelBox pixels;
    BeamBox box;

    // The display's current picture; false where it has no colour image.
    bool grab(int display);

    bool coloured(int x, int y) const { return !isGrey(merged.at(x, y)); }
    int level(int x, int y) const { return velocity[static_cast<std::size_t>(y) * merged.width + x]; }

    // visit(x, y, lateral, depth, place) for every pixel of the colour box.
    template <typename Visit>
    void eachInBox(Visit&& visit) const
    {
        for (int y = std::max(pixels.top, 0); y <= std::min(pixels.bottom, merged.height - 1); ++y)
            for (int x = std::max(pixels.left, 0); x <= std::min(pixels.right, merged.width - 1); ++x) {
                const double lateral = map.lateral(x), depth = map.depth(y);
                const BeamPlace at = field.probe.place(lateral, depth);
                if (box.holds(at))
                    visit(x, y, lateral, depth, at);
            }
    }
};

} // namespace lumbo_image
