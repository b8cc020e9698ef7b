// The board's cysts as B and compound B draw them: each dark where the
// board puts it, by as much as its being empty makes it (CystForecast).
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/predictions/CystForecast.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// One cyst as a picture draws it: the grey its middle's brightest twentieth
// passes, the median grey of the speckle about it, and how many pixels of
// each were read (-1 greys where none).
struct CystDrawn {
    int middle = -1, speckle = -1;
    int middlePixels = 0, specklePixels = 0;
    // How far under the speckle its middle lies (dB).
    double darker() const;
};

// Reads `forecast`'s cyst in a display's picture, where the board puts it.
CystDrawn drawnCyst(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom,
                    const CystForecast& forecast);

// Each cyst a right picture could be read at held to be drawn there, its
// middle's brightest twentieth kCystDarkerDb and more under the speckle about
// it: a cyst the picture does not draw, or draws elsewhere, fills its
// middle with speckle. A picture that draws the speckle about it black
// fails too: the board lays speckle there.
Check checkCysts(int display, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
