// Point targets measured in a display's image: where the spot of each lies
// and how bright it is, to compare one mode's drawing of them with another's.
#pragma once

#include "lumbo-image/checks/DisplaySetting.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/session/ImageGrab.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "simulators/PciSimulatedPhantom.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace lumbo_image {

// The shipped displays' dB a grey level.
constexpr double kDbPerGrey = GreyScale{}.dbPerGrey;

// The grey levels of a picture (a compound display gives its XRGB image only).
GreyImage greyOf(const RgbImage& picture);

// The echo level (dB) of the board's converter's full scale, its 16-bit
// word's largest: an echo past it is cut there, on every line it passes it,
// and a very bright point's top spreads flat across the lines.
constexpr double kConverterFullScaleDb = 90.3;

// The grey a display of `scale` draws the converter's full scale at:
// white, or under it where the range and reject level reach past it.
int fullScaleGrey(const GreyScale& scale);

// The same greys read on the grey scale of the first display of `type`
// (displayGreyScale): a point's 6 dB width, and its top's height over the
// speckle, span as many greys as the display's dynamic range gives them;
// the converter's full scale draws at white, or under it where the range
// and reject level reach past it.
GreyImage onScale(GreyImage image, const wchar_t* type);

struct Spot {
    double x = 0, y = 0; // pixel, the spot's centre
    int peak = -1;       // its brightest grey
    bool found = false;
};

// The spot of the point target whose brightest pixel lies within `radius`
// µm of pixel (x, y): that peak, and the centre of the pixels about it
// within 6 dB of it. A point spreads further across the beam than along
// it; the window keeps to the one spot where targets lie 5 mm apart, and
// of targets closer than that, whose spots merge, each takes the pixels
// nearer its place than the others' (`others`, pixels). Only the pixels
// `keep` keeps count (a cyst's interior about a point inside it).
Spot spotNear(const GreyImage& image, double x, double y, double radius, int micronsX, int micronsY,
              const std::vector<PixelSpot>& others = {}, const PixelKeep& keep = {});

// Where a spot's peak lies between pixels along one axis (dx, dy a unit
// step): the vertex of the parabola fitted to the grey levels down either
// flank of the peak pixel (px, py), in pixels from it. Grey levels are
// logarithmic, so a spot of Gaussian profile is a parabola in them.
double peakVertex(const GreyImage& image, int px, int py, int dx, int dy);

// Where a point's spot lies between pixels, about its brightest pixel (px,
// py), the beam through it running along (dirX, dirY) and its echo spread
// along the beam as the pulse's envelope, of σ `echoSigma` µm. A point's
// spot is a thin arc across its beam, tilted across the rows away from a
// curved array's centre line; where the rows are about as far apart as the
// echo is long, the arc's top along a row lies where that row cuts it, off
// the point's place. So the spot's pixels within 15 dB of its peak (18 dB
// where 15 dB holds one row; `radius` µm across the beam, at most 1.5 mm)
// are fitted with the echo's profile: along the beam the envelope's,
// across it a parabola of its own width. A beam straight down the rows, a
// spot that the rows cut in one row, or a fit that does not hold: the
// peak's vertex along the row (peakVertex) and, down the column, that of
// the parabola through the peak and the pixels above and below it.
PixelSpot peakBetweenPixels(const GreyImage& image, int px, int py, double dirX, double dirY, double radius,
                            int micronsX, int micronsY, double echoSigma);

// The middle of a spot's top where the display clips it white: the pixels
// 4-connected to its brightest one (px, py) within two greys of it, within
// `boxX`, `boxY` pixels either way, where that brightest one lies within
// kClippedGreys of white and they are more than a spot's unclipped top
// holds (kClippedPixels); not valid otherwise. A flat top has no peak of
// its own to fit. A top within kClippedGreys of white is clipped however
// few of its pixels reach that near: the pixels sample it between rows and
// lines, a top above white lies at white, and one a few grey under it may
// sit beside a top above white; how far under its true top 6 dB down lies,
// the picture does not show.
constexpr int kClippedGreys = 7;
constexpr int kClippedPixels = 12;
PixelSpot clippedMiddle(const GreyImage& image, int px, int py, int boxX, int boxY);
// The middle of the pixels 4-connected to (px, py) within kClippedGreys of
// white, however few: where a top reaches white on too few pixels for
// clippedMiddle, its brightest pixel is any of them, and only their middle
// says where the top lies. Not valid where (px, py) lies further under
// white.
PixelSpot whiteMiddle(const GreyImage& image, int px, int py, int boxX, int boxY);

// The spot's width 6 dB below its peak (µm), along its crest across the
// beam, the direction (dirX, dirY): from the crest's top (its brightest
// point within a pixel across and an echo's length along the beam of pixel
// (x, y)), walked in steps of a tenth of a pixel across, each moved along
// the beam to the crest's brightest level within half a pixel of the last,
// between neighbouring pixels, up to `reach` µm either way; -1 when either
// side stays that bright so far or to the picture's edge, or the peak lies
// less than 6 dB above black: no width shows.
double widthAt6Db(const GreyImage& image, double x, double y, double dirX, double dirY, int micronsX, int micronsY,
                  double reach);

// Whether a spot whose top lies at pixel (x, y) falls 6 dB below it on
// the way to half the way to pixel (toX, toY), another point's place: two
// spots that do not part so have no width of their own.
bool partsFrom(const GreyImage& image, double x, double y, double toX, double toY);

// The speckle about a point's spot: the grey level that a hundredth of the
// pixels between `inner` and `outer` µm of pixel (x, y) pass, none within
// `inner` of another point's place (`others`, pixels) nor outside the
// picture's field (`inField`, given pixel coordinates); -1 without such
// pixels. The brightest of the speckle there is what pulls the spot's top.
int speckleAround(const GreyImage& image, double x, double y, double inner, double outer, int micronsX, int micronsY,
                  const std::vector<PixelSpot>& others, const std::function<bool(int, int)>& inField);

// How much brighter on the board a neighbour must be for its skirt to hide
// a point (dB).
constexpr double kBrighterNeighbourDb = 20.0;
// How far a point's top must stand above a far brighter neighbour's skirt
// beside it to be a top of its own (dB); and how far under the brightest
// on the way to that neighbour it must stand (dB): a point 20 dB fainter on
// the board is drawn further under its neighbour's top, clipped white or
// not, and a top nearer it is a lobe of the neighbour's as much as its own.
constexpr double kStandsClearDb = 3.0;
constexpr double kSkirtDb = 6.0;
// Where a far brighter neighbour's skirt is read beside a point's top, in
// beam widths from the top along the way to the neighbour: from where the
// point's own spot has fallen 24 dB (a width) to a width and a half, and
// no nearer the neighbour or another point than three quarters of a width
// (where theirs have fallen 13 dB). The skirt is the brightest of the way
// there: a top held clear of that stands clear of its grains, and a few
// grey more or less in the skirt do not turn it.
constexpr double kSkirtFromWidths = 1.0;
constexpr double kSkirtToWidths = 1.5;
constexpr double kSkirtClearOfWidths = 0.75;

// Where the display draws the board's point at (x, z) µm: down its line as
// far as the board's speed of sound takes its echo (EchoPlace).
PixelSpot drawnPixelOf(int display, const simulators::PciSimulatedPhantom& phantom, double x, double z);

// How far from a point a far brighter neighbour's skirt is looked for (µm),
// between the places the display draws them.
constexpr double kSkirtReach = 12000;

// What a point's top is told from a far brighter neighbour's skirt by: the
// drawn places (pixels) of the board's points within kSkirtReach of it that
// are kBrighterNeighbourDb brighter, those of all its other points, the
// beam's width at the point (µm) and the picture's scale.
struct SkirtWay {
    std::vector<PixelSpot> brighter, others;
    double beamWidth = 0;
    int micronsX = 0, micronsY = 0;
};

SkirtWay skirtWay(int display, const simulators::PciSimulatedPhantom& phantom, const PhantomPointTarget& point,
                  double beamWidth);

// How a spot's top, grey `top` at pixel (x, y), stands beside a far
// brighter neighbour drawn about `place`, walked straight there in steps of
// half a pixel, each the brightest pixel within a pixel across the way (a
// thin crest between rows keeps its level): the skirt beside the top (grey,
// kSkirtFromWidths to kSkirtToWidths; -1 where the way holds none clear of
// the spots, `read` false), how far the top stands above it (dB), and how
// far under the brightest of the way the top stands (dB, 0 where none is
// brighter).
struct BesideBrighter {
    bool read = false;
    int skirt = -1;
    double clear = 0;
    double under = 0;
};

BesideBrighter besideBrighter(const GreyImage& image, int x, int y, int top, const PixelSpot& place,
                              const SkirtWay& way);

// Whether a spot's top, grey `top` at pixel (x, y), may be a far brighter
// neighbour's skirt: beside it on the way to one of them it stands under
// kStandsClearDb above the skirt, or the way holds no skirt clear of the
// spots to tell it from (the neighbour's own spot reaches it), or the
// skirt rises above it by under kSkirtDb. A top that stands clear of each
// is the point's own, whatever lies on the neighbour's other side: points
// laid out in a row either side of a bright one are placed.
bool onBrighterSkirt(const GreyImage& image, int x, int y, int top, const SkirtWay& way);

// The level of a far brighter neighbour's skirt beside a spot's top: the
// highest of those read on the way to each (grey); -1 without such a
// neighbour. It adds to the top as speckle of that level does: it pulls
// the top and hides its width as that speckle would.
int brighterSkirt(const GreyImage& image, int x, int y, int top, const SkirtWay& way);

// The same of a search's top, its brightest pixel `found` within `radius`
// µm of `at` (of those `keep` keeps): where another pixel of the search
// stands within a grey of it, which of them is the top the picture does
// not say, and where either may be the skirt, so may the top.
bool topOnBrighterSkirt(const GreyImage& image, const FoundPoint& found, const PixelSpot& at, double radius,
                        const PixelKeep& keep, const SkirtWay& way);

// A phantom point as a display draws it: the spot's centre in µm across and
// down from the centre of the array face, and its peak grey; `x` and `z`
// are where the board puts the point.
struct DrawnPoint {
    double lateral = 0, depth = 0;
    int peak = -1;
    bool found = false;
    double x = 0, z = 0;
    // The speckle about its spot (speckleAround, clear of a beam's width),
    // and whether the spot falls 6 dB on the way to every near point.
    int speckle = -1;
    bool apart = true;
    // Its top may be a far brighter neighbour's skirt (onBrighterSkirt).
    bool onBrighter = false;
    // The skirt of a far brighter neighbour beside it (brighterSkirt),
    // pulling it as speckle of that level.
    int skirt = -1;
    // The dB a grey stands for in the picture it was read from.
    double dbPerGrey = kDbPerGrey;
    // Its top within kClippedGreys of the picture's full scale: flat, its
    // middle where the echo passes that scale, not where it peaks.
    bool clipped = false;
};

// How far from where a point is drawn its spot is searched for in
// drawnPoints (µm).
constexpr double kSpotSearch = 2000;

// The board's point targets `points` as a display draws them: each spot
// searched within 2 mm of where the point is drawn (a board of another
// speed of sound draws it off along its line), or half the way to the
// nearest other point there; with the speckle about each and
// whether it parts from its neighbours, in a beam as wide as `beamWidth`
// gives at the point's depth (µm; none without).
std::vector<DrawnPoint> drawnPoints(int display, const GreyImage& image,
                                    const simulators::PciSimulatedPhantom& phantom,
                                    const std::vector<PhantomPointTarget>& points,
                                    const std::function<double(double)>& beamWidth = {});

// How far one drawing of the points strays from another: the largest
// distance between the two spots of a point (µm) and the most any point's
// peak is fainter (dB); a point missing from either counts as lost.
struct PointAgreement {
    double offset = 0;
    double fainter = 0;
    bool whole = false;
};

PointAgreement comparePoints(const std::vector<DrawnPoint>& drawn, const std::vector<DrawnPoint>& reference);

} // namespace lumbo_image
