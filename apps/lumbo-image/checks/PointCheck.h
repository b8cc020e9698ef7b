// The board's point targets as B and compound B draw them: where the board
// puts them, and compound B against plain B.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "lumbo-image/predictions/PointForecast.h"
#include "simulators/PciSimulatedPhantom.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lumbo_image {

// How far from where the board puts it the B image may show a point target
// under the array, µm; further by the array's ends, where the end cuts the
// apertures of the lines through it.
constexpr double kPointTolerance = 250.0;
// How much wider than the array and focus allow (BeamWidth) a point may be
// drawn across the beam.
constexpr double kWidthAllowance = 1.5;

// What the array allows a point at its place: how far from where the board
// puts it, and how wide across its line, it may be drawn (µm). Near the
// array's ends the end cuts the apertures of the lines through it to their
// inner part: such a beam is wider, comes from inside its line and crosses
// it at the transmit focus, leaning across it above and below, and the
// point is drawn off its place by up to a good part of the beam's width
// (0.65 mm half an element inside the linear probe's end, 60 mm deep).
// There the point may lie further off by the share of the aperture cut
// times the width the whole aperture gives, and be as wide as the aperture
// left gives.
//
// Another point less than √2 times the widest spot allowed there away
// (`nearest` µm) may overlap this one's: half-way between them each spot
// lies less than 12 dB below its top, and the two echoes, added in phase,
// need not fall 6 dB there. Where they do not, the other's echo pulls this
// one's top towards it or away by up to its level here (a beam of that
// width: 2^(−4 nearest² / width²)) times the distance between them: such a
// point may lie that much further off (`crowding`), and its width does not
// show.
// A neighbour `brighter` times this point's echo (by the board's
// amplitudes) pulls it as much more, up to the whole way to it: its echo
// here stands that much higher against this one's top.
struct PointAllowance {
    double offset = kPointTolerance;
    double width = 0;    // 0: no width known
    double crowding = 0; // beyond `offset`, where the spots do not part
};

PointAllowance pointAllowance(const BeamWidth& beam, const ProbeGeometry& probe, double x, double z,
                              double nearest = std::numeric_limits<double>::infinity(), double brighter = 1);

// The distance (µm) to the board's point target nearest `point`, and that
// one's echo against this one's, at least 1 (pointAllowance).
struct NearestPoint {
    double distance = std::numeric_limits<double>::infinity();
    double brighter = 1;
};
NearestPoint nearestPoint(const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point);

// How far the speckle about a point may pull its spot's top (µm), in a beam
// `width` µm wide where the point's top stands at grey `top` and the
// brightest hundredth of the speckle around it at `speckle` (black where
// the picture shows none: what lies below black pulls too, up to that):
// the speckle's echo against the point's, in amplitude, times three
// quarters of the beam's width (greys of `dbPerGrey` dB). The top is
// fitted to the spot's flanks, 15 dB down, where the speckle's share is
// larger than at the top, and the point moves towards a bright grain
// beside it by up to a share of the width.
double specklePull(double width, int top, int speckle, double dbPerGrey = kDbPerGrey);
// The same for a top `overDb` dB over that speckle.
double specklePullOver(double width, double overDb);
// How much further off than kPointTolerance a top may lie for the lines
// `lineSpacing` µm apart (µm): the display draws a place between two lines
// from both in proportion to its nearness, so a spot's top across them
// stands at the line nearer the point more than between, and may lie up
// to half their spacing off it (0.41 mm 68 mm down the convex probe, whose
// lines lie 1 mm apart there), besides what kPointTolerance allows.
double lineSampling(double lineSpacing);

// How far above the speckle about it (or black) a point's top must stand
// for its width 6 dB down to show: the spot must fall 6 dB, and its edge
// there stand 6 dB clear of the brightest of the speckle.
constexpr double kWidthShowsDb = 12.0;
// How far above the speckle about it (or black) a point's top must stand
// to be placed: the brightest grains within a search's reach stand a few
// dB above the brightest hundredth of the speckle, and a top less than
// this above it may be one of theirs.
constexpr double kPlaceShowsDb = 10.0;

// Where a point's spot is searched for in a picture: about pixel `at`
// (where the board's speed of sound draws it), within `radius` µm (`cut`
// where a neighbour cut the search short of its reach, so that its edge
// may hold a top), its
// line along (dirX, dirZ); with the beam's width there, whether a
// neighbour may crowd it (PointAllowance::crowding), the spots it must
// part from, the other points' spots kept out of the speckle about it, and
// the pixels the picture's field holds (none: no speckle taken). Where
// `within` keeps the search to a cyst's interior about the point, its top
// and the speckle about it are taken there alone (cystInterior).
struct SpotSearch {
    PixelSpot at;
    // Where the board puts the point, its offset measured from (`at` where
    // not valid): a board of another speed of sound is drawn elsewhere.
    PixelSpot place;
    double dirX = 0, dirZ = 1;
    double radius = 0;
    bool cut = false;
    // Cut short of the dip towards a brighter neighbour (NeighbourCrest),
    // past which its flank rises: an edge that holds the search's brightest
    // holds that flank, not a top.
    bool flankCut = false;
    int micronsX = 0, micronsY = 0;
    double echoSigma = 0;
    double beamWidth = 0;
    bool crowdable = false;
    // Whether a far brighter neighbour across the beam holds a right
    // picture's crest within 6 dB of the point's top half way to it
    // (skirtHoldsCrest): the spot then shows no width of its own.
    bool skirtHolds = false;
    std::vector<PixelSpot> neighbours, others;
    // µm between the picture's lines there: a top clipped white spans
    // whole lines, and its middle lies up to half a line's spacing off.
    double lineSpacing = 0;
    // Neighbours far brighter on the board, whose skirt may hide the spot.
    SkirtWay skirts;
    std::function<bool(int, int)> inField;
    PixelKeep within;
};

// What a point's spot shows: whether a top was found, how far it lies from
// `at` (µm), its width 6 dB down across the beam (-1: none shows), the
// pull on it of the speckle and of a far brighter neighbour's skirt it
// stands clear of (brighterSkirt), how far its top stands above that
// speckle (`below`, dB) and above both (`clear`, dB: its width shows from
// kWidthShowsDb), whether it parts from its neighbours, and whether its
// top may be a far brighter neighbour's skirt (onBrighterSkirt): such a
// top places nothing.
struct SpotMeasure {
    bool top = false;
    double offset = 1e9, width = -1, pull = 0, below = kPlaceShowsDb, clear = kWidthShowsDb;
    bool apart = true;
    bool onBrighter = false;
    // A top within kClippedGreys of white: how far down 6 dB below its true
    // top lies, the picture does not show, and it gives no width.
    bool clipped = false;
    // How much further off a clipped top's middle may lie (µm), or an
    // unclipped top for the lines' spacing (lineSampling).
    double plateau = 0;
    // Its top's grey, and the skirt beside it of a far brighter neighbour
    // (brighterSkirt; -1: none).
    int peak = -1;
    int skirt = -1;
    // Without a top, what the search found instead.
    std::string noTop;
};

SpotMeasure measureSpot(const GreyImage& image, const SpotSearch& search);

// The pull allowed a spot whose forecast holds its top clear of the
// speckle: no more than a right picture's top gives, one standing
// kPullUnderForecastDb under its forecast over the speckle, however low
// the picture's own top (misplaced, or a grain where no point is) stands;
// and the pull of a far brighter neighbour's skirt over it as the picture
// draws it, where no forecast of that neighbour's crest
// (`besideBrighter`) allows for it already.
constexpr double kPullUnderForecastDb = 5.0;
double heldPull(const SpotMeasure& spot, double width, double forecastDb, bool besideBrighter);

// B: every point target of the board that the picture holds, where the
// board puts it: the peak near each, searched within 3 mm or half the way
// to the next point of where the board's speed of sound draws it, placed
// between pixels, as far off where the board puts it as
// `PointAllowance` and the pull of the speckle about it (specklePull)
// allow; and no wider 6 dB below its peak, across its line, than the array
// and focus allow at its depth and place. A spot that does not part from a
// near neighbour's, or stands too little above the speckle about it to show
// its width, has its width left out, counted; one too faint to place
// (kPlaceShowsDb) is left out of both, counted.
Check checkPoints(int display, const simulators::PciSimulatedPhantom& phantom);

// How much further than 0.3 mm compound B may draw a point from where B
// draws it (µm), by B's own allowances: the pull of the speckle about the
// spot in either picture in a beam `width` µm wide (compound's steered
// frames see a deep spot through other beams, and its top moves within
// the beam's width as B's does), and the crowding of a neighbour whose
// spot does not part from it in either.
double againstBLeeway(const PointAllowance& allowance, double width, const DrawnPoint& drawn, const DrawnPoint& b);

// One point of compound B held to B's drawing of it and to the board's
// place (x, z µm): how far off each, and how far it may be: from B's spot
// 0.3 mm and againstBLeeway, from the board's place 0.3 mm more than B may
// draw it there (pointAllowance, B's spot's crowding and speckle pull). A point whose top
// in B stands under kPlaceShowsDb above the speckle about it is not placed
// (B does not place it either): the speckle's pull there spans the beam's
// width, and holding it would hold nothing. One B places is held in
// compound however faint it comes out there, and its dimming shows: how
// much fainter than in B (dB) and how much it may be, 3 dB and the share
// of the speckle about it in either picture, which adds to a top or takes
// from it as its echo falls in phase or out: B's top raised by up to
// 20·log10(1 + s), compound's lowered by up to −20·log10(1 − s), s the
// brightest hundredth of the speckle about the spot in that picture
// against B's top, in amplitude (at most half).
// A point whose top may be a far brighter neighbour's skirt in either
// picture is not held either (`onBrighter`). Whether B's top stands clear
// of the speckle is the forecast's to say (`foreseen`, TopForecast): one it
// holds is held however faint either picture draws it, one it calls too
// faint is not (`foreseenFaint`), and only where it is unsure does B's own
// top decide.
// A top clipped white may lie further from B's by `clippedSpread` µm, the
// reach of the frames' drawings near the array's end (clippedTopSpread):
// flat, its middle is where the frames' flat tops overlap, not where the
// echo peaks. Whether it is clipped is told from B's: clipped in B, or B's
// top (dB) reaching what compound's range draws the converter's full
// scale at.
struct PointHeld {
    bool placed = false;
    bool onBrighter = false;
    bool foreseenFaint = false;
    double offB = 0, allowedB = 0;
    double clippedSpread = 0; // of allowedB
    double offBoard = 0, allowedBoard = 0;
    double fainter = 0, allowedFainter = 0;
};

// Each picture's greys are read as echo level on its own display's grey
// scale, so that displays of other dynamic ranges compare in dB.
PointHeld holdAgainstB(const PointAllowance& allowance, double width, const DrawnPoint& drawn, const DrawnPoint& b,
                       double x, double z, const GreyScale& drawnScale = {}, const GreyScale& bScale = {},
                       TopForecast foreseen = TopForecast::unsure, double clippedSpread = 0);

// Compound B: every angle drawn where its echoes came from, so that each
// of the board's point targets in the picture lies where B draws it (within
// 0.3 mm and againstBLeeway) and none comes out more than 3 dB fainter than
// in B: an angle drawn along other lines than it was fired on splits and
// dims the points. With B, each lies where the board puts it, as far off as
// B may draw it (pointAllowance) and as much more; a point either picture
// lost is named with how far it was searched for, one too faint for B to
// place (holdAgainstB) is counted, neither failed nor held.
Check checkPointsAgainstB(int display, const std::vector<DrawnPoint>& bPoints,
                          const simulators::PciSimulatedPhantom& phantom);

} // namespace lumbo_image
