// Where the picture draws a vessel's colour across it, against where a right
// picture draws the vessel: at the board's own place. A picture drawn
// through another speed of sound, another pitch or of another board shows
// the colour aside of there, however right its speeds; a right one shows it
// about the axis, the beam spreading it as much either side, and no wider
// than the beam and the lines spread the vessel's blood.
#pragma once

#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/phantom/PhantomMotion.h"

#include <cmath>
#include <optional>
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
    // How wide (µm) the colour is drawn across the axis: the share of the
    // pixels coloured, less the noise's, at each distance within reach,
    // summed across it; and as wide as a right picture may draw it (none
    // where the board gives the blood's echo no strength).
    double width = 0;
    double widest = 0;
    // What that rests on: the vessel's width and how far the beam, the
    // lines' spacing and the colour's gate spread its blood across its
    // axis (µm), as far as its echo over the colour's threshold (dB)
    // carries the spread's skirt.
    double vesselWidth = 0, spread = 0, overThresholdDb = 0;

    // Whether enough colour lies within reach, and little enough of it
    // the noise's, for its centre to tell where the vessel is drawn.
    bool measured() const;
    bool held() const { return !measured() || std::abs(centre) <= allowed; }
    // Whether it is drawn no wider than a right picture draws it.
    bool narrowEnough() const { return !measured() || !(widest > 0) || width <= widest; }
    // "its colour centred 1.9 mm off its axis (at most 0.8 mm), 412 of the
    // 3536 pixels within 4.1 mm of it coloured (the noise's some 6 of them)".
    std::string said() const;
    // "its colour drawn 4.8 mm across its axis, at most 4.1 mm: the vessel
    // 1.7 mm wide, and the beam, the lines' spacing and the colour's gate
    // spreading its blood 2.0 mm across it, as far as its echo 19 dB over
    // the colour's threshold carries".
    std::string widthSaid() const;
};

// Over the stretch `from` to `to` µm along the vessel from (x1, z1), the
// picture's pixels as a right picture places them (the board's medium the
// presets' own), clear of `others`; `beamWidth` the beam's width there,
// `lineSpacing` the colour lines' spacing across it (µm) and `noise` the
// share of the tissue about it the noise colours; `spread` (µm) how far
// the beam, the lines and the gate spread its blood across its axis at
// their −6 dB, and `echoDb` its echo over the noise, if the board gives
// one. Only pixels whose mirror across the axis lies in the box and the
// picture too are taken, so that an edge beside the vessel pulls no centre
// its way.
ColourPlacement placeColour(const ColourPicture& picture, const PhantomVessel& vessel,
                            const std::vector<PhantomVessel>& others, double from, double to, double beamWidth,
                            double lineSpacing, double noise, double spread = 0,
                            std::optional<double> echoDb = std::nullopt);

} // namespace lumbo_image
