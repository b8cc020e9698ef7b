// What each imaging mode must show of the phantom the board images, checked
// on the images the SDK's displays give: lumbo-image prints these after
// saving, and the end-to-end tests hold the SDK to them. A check whose
// target the picture does not hold says so and is not counted as failed.
#pragma once

#include "Check.h"
#include "FlowCheck.h"
#include "MLines.h"
#include "Modes.h"
#include "PointCheck.h"
#include "PointSpots.h"
#include "GrainCheck.h"
#include "PulsedWaveCheck.h"
#include "WallCheck.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// What the checks read beside the displays' images: the phantom the board
// images, the speckle contrast of the B image, which compound B must beat,
// the board's points as B draws them, which compound B must draw alike,
// and the M lines.
struct CheckInputs {
    const simulators::PciSimulatedPhantom* phantom = nullptr;
    double bContrast = -1;
    const WallTrace* wall = nullptr;
    std::vector<DrawnPoint> bPoints;
};

// The checks of a mode, on its displays' current images.
std::vector<Check> checkMode(const ImagingMode& mode, const CheckInputs& inputs);

} // namespace lumbo_image
