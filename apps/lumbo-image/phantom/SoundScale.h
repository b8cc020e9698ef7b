// The board's speed of sound against the presets': the SDK draws an echo at
// the depth the presets' speed gives its time, so a board of another speed
// is drawn to another depth scale along every line (EchoPlace).
#pragma once

#include "simulators/PciSimulatedPhantom.h"

#include <string>

namespace lumbo_image {

struct SoundScale {
    double board = 1540;   // m/s, the phantom's
    double presets = 1540; // m/s, the SDK's current setting

    // The phantom's speed against the SDK's current one.
    static SoundScale of(const simulators::PciSimulatedPhantom& phantom);

    bool differs() const;
    // "the board's sound 1600 m/s, the presets' 1540: depths drawn 3.8 % shallow".
    std::string said() const;
    // "drawn 3.8 % shallow".
    std::string drawn() const;
};

} // namespace lumbo_image
