// Compound B's speckle against plain B's, on a plain region of the phantom.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "simulators/PciSimulatedPhantom.h"

namespace lumbo_image {

// The grey levels of a picture there, on the display's pixel map: their
// mean and their deviation over the mean (the speckle contrast, -1 with
// too few pixels to tell).
struct SpeckleLevel {
    double mean = 0;
    double contrast = -1;
};

SpeckleLevel speckleLevel(const GreyImage& image, const PixelMap& map, const PlainRegion& region);

// The speckle contrast of the display's image there; -1 without an image.
double speckleContrast(int display, const PlainRegion& region);

// Compound B: angles averaged, the speckle evens out below that of B.
Check checkSpeckle(int display, double bContrast, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
