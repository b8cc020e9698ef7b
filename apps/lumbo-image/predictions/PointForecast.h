// How far over the speckle about it a right picture draws a point target's
// top, worked out from the board and the beam alone, never from the
// picture: the point's echo against the brightest hundredth of the speckle
// in the ring about its spot where the point checks read the speckle. The
// board's speckle is sparse, and the scatterers that happen to lie about a
// point light that ring brighter or darker than the board's density gives
// on the average (ScattererForecast).
#pragma once

#include "lumbo-image/predictions/ScattererForecast.h"
#include "simulators/PciSimulatedPhantom.h"

namespace lumbo_image {

// Where the speckle about a point's spot is read, in the spot's widths
// from its top: clear of its main lobe.
constexpr double kSpeckleRingFrom = 1.25;
constexpr double kSpeckleRingTo = 2.5;

// How far under that the display draws the brightest hundredth of the
// speckle (dB): it draws a place between two lines from both, and its
// filters along the line lengthen the pulse, so each pixel averages more
// than one grain and its brightest grains stand less far over their
// level. Over the sweep's boards a right picture's top stood 2.2-2.6 dB
// higher over the speckle than fully developed speckle forecast it, in
// every band of forecasts from 5 to 18 dB.
constexpr double kDrawnGrainUnderDb = 2.3;

// How far (dB) the point of the board at (x, z) µm, of `amplitude`, stands
// over the grey the brightest hundredth of the speckle passes in the ring
// about it, in a beam `width` µm wide there: each place of the ring lit by
// the scatterers about it through the beam, its grain spread in power as
// fully developed speckle's (exponentially about that level), drawn
// kDrawnGrainUnderDb under that. The ring
// keeps a ring's inner radius clear of the board's other points, as the
// checks do; about a point in a cyst that holds its spot a beam's width
// inside its wall, the ring keeps to that interior, as the checks read it
// (cystInterior). None held: no speckle to be told from (a large figure).
double pointOverSpeckleDb(const simulators::PciSimulatedPhantom& phantom, const ScattererForecast& speckle, double x,
                          double z, double amplitude, double width);

// What the forecast says of a right picture's top there: that it stands
// clear of the speckle's brightest grains, and is held to its place
// whatever the picture's own speckle about it reads (a deep spot's noise,
// a clipped top's own skirt, lighting that ring); that it stands too little
// over them to be placed, and carries no verdict; or neither, a top the
// speckle's grain may raise over the placing line or sink under it, placed
// where the picture shows it over that line.
// The speckle's grain spreads each of a ring's places some 3 dB about its
// forecast, and a point's top as much by the scatterers under its spot:
// over the sweep's boards a right picture's top stood on the average as
// far over the speckle as forecast, a twentieth of them 2.3 dB and more
// under it; every one forecast 11 dB or more was drawn within 0.7 of the
// pull its speckle allows, and most of those forecast under 9 stood under
// the placing line.
constexpr double kForecastHeldDb = 11.0;
constexpr double kForecastFaintDb = 9.0;
enum class TopForecast { held, unsure, faint };
TopForecast topForecast(double overSpeckleDb);

} // namespace lumbo_image
