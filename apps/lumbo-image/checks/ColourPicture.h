// The colour box of a B display as the colour check reads it: the picture
// with colour over B, the velocity level of each pixel, and where each pixel
// lies in the phantom and along the probe's lines. The picture draws an echo
// at the depth the presets' speed of sound gives its time: a pixel's place
// in the board is as deep along its line as the board's own speed takes
// the echo in that time.
#pragma once

#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/checks/FlowCheck.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace lumbo_image {

struct ColourPicture {
    RgbImage merged;
    std::vector<unsigned char> velocity; // a level a pixel of `merged`
    PixelMap map;
    ImagedField field;
    PixelBox pixels;
    BeamBox box;
    // The colour's scale as the picture draws it: µm/s along the lines at
    // level 254, the Nyquist speed at the presets' speed of sound; 0
    // without one.
    double scale = 0;
    const simulators::PciSimulatedPhantom* phantom = nullptr;

    // The display's current picture of `board`'s phantom; false where it
    // has no colour image.
    bool grab(int display, const simulators::PciSimulatedPhantom& board);

    // "1 × 341 pixels of a 16 × 480 picture".
    std::string boxSize() const;

    bool coloured(int x, int y) const { return !isGrey(merged.at(x, y)); }
    int level(int x, int y) const { return velocity[static_cast<std::size_t>(y) * merged.width + x]; }
    // The speed (µm/s, positive towards the array) a mean level stands for.
    double speedOf(double level) const { return colourSpeed(level, scale); }

    // Where the board's (x, z) is drawn along its line.
    BeamPlace drawnPlace(double x, double z) const;
    // The board's (x, z) as the picture draws it: (drawnX, drawnZ).
    void drawn(double x, double z, double& drawnX, double& drawnZ) const;

    // visit(x, y, lateral, depth, place) for every pixel of the colour box,
    // lateral and depth the board's place the pixel shows, `place` that
    // place along its line.
    template <typename Visit>
    void eachInBox(Visit&& visit) const
    {
        const double stretch = phantom ? echoStretch(*phantom) : 1.0;
        for (int y = std::max(pixels.top, 0); y <= std::min(pixels.bottom, merged.height - 1); ++y)
            for (int x = std::max(pixels.left, 0); x <= std::min(pixels.right, merged.width - 1); ++x) {
                const BeamPlace shown = field.probe.place(map.lateral(x), map.depth(y));
                if (!box.holds(shown))
                    continue;
                double lateral = map.lateral(x), depth = map.depth(y);
                if (phantom)
                    field.probe.position(shown.line, shown.along / stretch, lateral, depth);
                visit(x, y, lateral, depth, field.probe.place(lateral, depth));
            }
    }
};

} // namespace lumbo_image
