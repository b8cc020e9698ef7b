// Where the picture draws a vessel's colour across it, against where a right
// picture draws the vessel: at the board's own place. A picture drawn
// through another speed of sound, another pitch or of another board shows
// the colour aside of there, however right its speeds; a right one shows it
// about the axis, the beam spreading it as much either side.
#pragma once

#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/phantom/PhantomMotion.h"

#include <cmath>
#include <string>
#include <vector>

namespace lumbo_image {

struct ColourPlacement {
    // The coloured pixels within reach of where a right picture draws the
    // stretch read, and their mean offset (µm) across the vessel's axis,
    // signed; how far a right picture's may lie off it.
    int coloured = 0;
    double centre = 0;
    // The pixels within reach, and as many of them as the noise at that
    // depth may colour.
    int pixels = 0;
    double noise = 0;
    double allowed = 0;
    // How far across the axis the colour is searched for either side.
    double reach = 0;

    // Whether enough colour lies within reach, and little enough of it
    // the noise's, for its centre to tell where the vessel is drawn.
    bool measured() const;
    bool held() const { return !measured() || std::abs(centre) <= allowed; }
    // "its colour centred 1.9 mm off its axis (at most 0.8 mm), 412 of the
    // 3536 pixels within 4.1 mm of it coloured (the noise's some 6 of them)".
    std::string said() const;
};

// Over the stretch `from` to `to` µm along the vessel from (x1, z1), the
// picture's pixels as a right picture places them (the board's medium the
// presets' own), clear of `others`; `beamWidth` the beam's width there,
// `lineSpacing` the colour lines' spacing across it (µm) and `noise` the
// share of the tissue about it the noise colours. Only pixels whose mirror
// across the axis lies in the box and the picture too are taken, so that
// an edge beside the vessel pulls no centre its way.
ColourPlacement placeColour(const ColourPicture& picture, const PhantomVessel& vessel,
                            const std::vector<PhantomVessel>& others, double from, double to, double beamWidth,
                            double lineSpacing, double noise);

} // namespace lumbo_image
