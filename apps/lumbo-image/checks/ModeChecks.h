// What each imaging mode must show of the phantom the board images, checked
// on the images the SDK's displays give: lumbo-image prints these after
// saving, and the end-to-end tests hold the SDK to them. A check whose
// target the picture does not hold says so and is not counted as failed.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/FlowCheck.h"
#include "lumbo-image/session/MLines.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/checks/PointCheck.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/checks/GrainCheck.h"
#include "lumbo-image/checks/PulsedWaveCheck.h"
#include "lumbo-image/checks/WallCheck.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// What the checks read beside the displays' images: the phantom the board
// images, the speckle contrast of the B image, which compound B must beat,
// the board's points as B draws them, which compound B must draw alike,
// the M lines, and the pass of the board's run the mode's picture shows.
struct CheckInputs {
    const simulators::PciSimulatedPhantom* phantom = nullptr;
    double bContrast = -1;
    const WallTrace* wall = nullptr;
    std::vector<DrawnPoint> bPoints;
    BoardTime shown;
};

// The checks of a mode, on its displays' current images.
std::vector<Check> checkMode(const ImagingMode& mode, const CheckInputs& inputs);

} // namespace lumbo_image
