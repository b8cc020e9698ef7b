// The board's cysts as B draws them: each dark where the
// board puts it, by as much as its being empty makes it (CystForecast).
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/predictions/CystForecast.h"
#include "simulators/PciSimulatedPhantom.h"

#include <vector>

namespace lumbo_image {

// One cyst as a picture draws it: the grey the brightest quarter of its
// middle's brightest quarter passes (the middle taken by quarters about
// its centre: above, below and either side), the median grey of the
// speckle about it, and how many pixels of each were read (-1 greys
// where none).
struct CystDrawn {
    int middle = -1, speckle = -1;
    int middlePixels = 0, specklePixels = 0;
    double dbPerGrey = GreyScale{}.dbPerGrey; // on the display's grey scale
    // How far under the speckle its middle lies (dB).
    double darker() const;
};

// Reads `forecast`'s cyst in a display's picture, where the board puts it.
CystDrawn drawnCyst(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom,
                    const CystForecast& forecast);

// The darkest spot of a picture, read as a cyst the board lacks would be
// (spotAt), drawn kPlainSpotDarkerDb under the speckle about it where the
// board puts no target but points and lays its scatterers as densely as
// anywhere (ScattererForecast), and kSpotOverForecastDb darker than those
// scatterers leave it there (forecastDarkness): a cyst the board lacks
// draws its middle there. None (`found` false) where the picture draws no
// such spot.
struct DarkSpot {
    bool found = false;
    double x = 0, z = 0; // µm, on the board
    double darker = 0;   // dB under the speckle about it
    double forecast = 0; // dB under it that the board's scatterers leave it
};

DarkSpot darkestSpot(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom);

// How far under the speckle about it a spot of the board's speckle may be
// drawn (dB), and how far past the darkness its scatterers leave it: the
// grain of speckle as sparse as the board's darkens a spot by as much
// beyond the forecast as it darkens a cyst's middle (kCystForecastDb
// against kCystDarkerDb); darker, it is a cyst's middle.
constexpr double kPlainSpotDarkerDb = 8.0;
constexpr double kSpotOverForecastDb = kCystForecastDb - kCystDarkerDb;

// Whether the picture draws a cyst's middle where the board puts none:
// the check of the cysts then runs, and fails, on a board without one in
// the picture.
bool drawsAHole(int display, const simulators::PciSimulatedPhantom& phantom);

// Each cyst a right picture could be read at held to be drawn there, its
// middle's brightest quarter kCystDarkerDb and more under the speckle about
// it: a cyst the picture does not draw, or draws elsewhere, fills its
// middle with speckle. A picture that draws the speckle about it black
// fails too: the board lays speckle there; so does one that draws a
// cyst's middle where the board lays speckle alone (darkestSpot).
Check checkCysts(int display, const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
