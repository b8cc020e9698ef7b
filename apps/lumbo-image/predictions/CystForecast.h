// What a right picture shows of the board's cysts, worked out from the
// board and the run's settings alone, never from the picture: each cyst
// holds no scatterer, so that its middle, half a beam's width and more
// inside its wall, draws far darker than the speckle about it, whose echo
// reaches that far in only through the beam's skirt. How much darker the
// board's own scatterers about it leave it is forecast from them
// (ScattererForecast), through the beam's whole pattern across the line
// (BeamProfile): its speckle is sparse, and a few scatterers by the wall,
// or a few millimetres past it where a shallow focus leaves the beam a
// wide skirt, may light a middle as bright as the speckle about it. A cyst too
// small to have such a middle, one whose scatterers light its middle, or
// one without speckle about it to be told from, carries no verdict.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/BeamProfile.h"
#include "lumbo-image/predictions/ScattererForecast.h"
#include "simulators/PciSimulatedPhantom.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumbo_image {

// How far inside a cyst's wall its middle is read, in beam widths: the
// speckle's echo past the wall has fallen 6 dB there along its main lobe,
// and the beam's side lobes carry in less still.
constexpr double kCystMiddleInWidths = 0.5;
// A cyst is read where its radius is a beam's width or more, so that its
// middle keeps half a beam's width, and at least this (µm): a few pixels
// of the deepest pictures.
constexpr double kCystMiddleLeast = 250;
// How much darker than the speckle about it a right picture draws a cyst's
// middle at the least (dB), where the board's own scatterers, seen through
// the beam the picture draws, leave its middle kCystForecastDb and more
// darker than the speckle about it: the speckle's grain spreads the echo
// of each scatterer by up to some 5 dB either way (its brightest quarter
// against its median), and its sparse scatterers each light a patch as
// wide as the beam. The middle is held by the grey its brightest quarter
// passes: a cyst drawn a third of its middle or more aside lights that
// with speckle.
constexpr double kCystDarkerDb = 3.0;
constexpr double kCystForecastDb = 10.0;
constexpr int kCystMiddlePercent = 75;
// A point in a cyst lights the cyst along its echo's arc across the beam
// (its spot and the side lobes' skirt), no further along the beam than
// its pulse (µm either way; the display's filters lengthen it).
constexpr double kPointArcHalf = 400;
// A cyst is read where the receive aperture opens at least this many
// elements at its middle's shallowest: a row of six or fewer, near the
// array, throws a scatterer's echo further aside than its pattern
// forecasts: of some 200 right pictures of the sweep's cysts, the four
// whose middles stood least under the speckle (2.7-4.7 dB, forecast 15-20)
// all reached up there, 8-12 mm down the convex probe's lines; every other
// stood 5.5 dB and more under it.
constexpr std::size_t kCystLeastReceiveElements = 8;
// The speckle about a cyst is read in a ring from a beam's width past its
// wall, as wide as the cyst and at least 2 mm, clear of every other target
// by 2 mm.
constexpr double kCystRingLeast = 2000;
constexpr double kCystClearOfTargets = 2000;

// Whether a quarter of a cyst's middle holding `held` of its `whole`
// pixels or samples tells its side, `least` the fewest that tell one: a
// quarter that a point's arc or another target cuts to its corners (under
// an eighth of the middle) holds only the middle's edge, where the speckle
// past the wall reaches in across the beam.
constexpr bool tellsASide(std::size_t held, std::size_t whole, std::size_t least)
{
    return held >= least && held * 8 >= whole;
}

struct CystForecast {
    simulators::PciSimulatedPhantom::Cyst cyst;
    ProbeGeometry probe;
    double beamWidth = 0; // µm, at its centre's depth
    // As wide as the picture draws it: the lines interpolated across.
    double drawnWidth = 0;
    // The beam's whole pattern across the line there, as the picture
    // draws it; the darkness is forecast through it where it is valid, a
    // Gaussian `drawnWidth` wide where not.
    BeamProfile profile;
    // How much darker than the speckle about it the board's scatterers
    // leave its middle's brightest quarter in that beam (dB), as the
    // picture's middle is read.
    double forecastDarker = 0;
    // Where its middle and the ring of speckle about it lie on the board
    // (µm from its centre).
    double middle = 0;
    double ringFrom = 0, ringTo = 0;
    // Whether a right picture carries a verdict, and why not where it does
    // not.
    bool readable = false;
    std::string unread;
    bool cutByEdge = false; // not read as the picture's edge cuts its middle
    // Whether a position of the board (µm) lies in its middle (clear of
    // the board's other targets by a beam's width, and of the arc its
    // points light), or in the ring of speckle about it (clear of the
    // board's other targets).
    bool inMiddle(const simulators::PciSimulatedPhantom& phantom, double x, double z) const;
    bool inRing(const simulators::PciSimulatedPhantom& phantom, double x, double z) const;
    // Which quarter of its middle (x, z) µm lies in: 0 and 1 to either
    // side of its centre, 2 below and 3 above it.
    int quarterOf(double x, double z) const;
    // Whether its middle keeps a quarter's own axis, half way out from its
    // centre: a quarter that a point's arc cuts through there keeps only
    // its corners, by the wall, where the speckle past it reaches in
    // across the beam, and tells no side however many pixels they hold.
    // Only for the board's own cysts (byAxis): a spot searched for where
    // the board puts none is read by every quarter, as a right picture
    // draws a dark fringe along a bright point's arc, past its echo, that
    // its far quarters alone would take for a cyst's middle.
    bool keepsAxis(const simulators::PciSimulatedPhantom& phantom, int quarter) const;
    bool byAxis = false;
    // How much of the board its middle holds so (µm²): a right picture
    // draws it on as many pixels as that area covers.
    double middleArea(const simulators::PciSimulatedPhantom& phantom) const;
};

// Whether the picture holds the centre of any of the board's cysts.
bool cystsInPicture(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field);

// Each of the board's cysts whose centre the picture holds.
std::vector<CystForecast> forecastCysts(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field,
                                        const BeamWidth& beam);

// How much darker than the speckle about it the board's scatterers, seen
// through the beam the picture draws, leave `forecast`'s middle (dB): its
// brightest quarter's upper quartile against the ring's median, as its
// picture is read.
double forecastDarkness(const simulators::PciSimulatedPhantom& phantom, const ScattererForecast& scatterers,
                        const CystForecast& forecast);

// A cyst the board lacks, as if it lay at (x, z) µm, its middle half a
// beam's width across its radius (the smallest read) and its ring as a
// cyst's: a spot read there as a cyst is. The board's own scatterers fill
// it, and forecastDarkness tells how dark they leave it (an empty stretch
// of them, or a vessel's blood, leaves it dark).
CystForecast spotAt(const ImagedField& field, const BeamWidth& beam, double x, double z);

// Whether (x, z) µm lies at least `margin` µm clear of every target of the
// board but speckle: points, cysts (but `skip`), vessels, walls and
// inclusions.
// Points are left out where `points` is false.
bool clearOfTargets(const simulators::PciSimulatedPhantom& phantom, double x, double z, double margin,
                    const simulators::PciSimulatedPhantom::Cyst* skip = nullptr, bool points = true);

} // namespace lumbo_image
