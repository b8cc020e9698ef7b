// How a right picture draws the crest across the beam from a point to a
// brighter neighbour beside it, from the probe and the B settings alone:
// each line carries both echoes through the beam's whole pattern
// (BeamWidth::twoWay), added in phase or against it as the lines' paths
// to them fall, drawn on the display's grey map (dB) and interpolated
// across the lines by its smooth cubic B-spline, which fills the dip
// between them. A neighbour 10-20 dB brighter a few millimetres aside
// casts a flank that rises over the point's own top before the way is
// half done, and may fill the dip to its top: the point then has no top of
// its own, and where it has one, the flank pulls it towards the neighbour.
// The neighbour's echo is taken whole, as its lines carry it before the
// converter cuts a bright top: cut, it spreads less onto the way, so the
// dip forecast is the shallowest a right picture draws.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/ProbeGeometry.h"
#include "simulators/PciSimulatedPhantom.h"

#include <limits>
#include <vector>

namespace lumbo_image {

// How far (dB) a point's top must stand over the dip of the crest on the
// way to a brighter neighbour to be a top of its own.
constexpr double kOwnTopDb = 3.0;
// How far it must dip for the spot's width 6 dB down to show on that side.
constexpr double kWidthDipDb = 6.0;

// What the forecast gives of a point's crest beside its brighter
// neighbours, the least favourable of the lines' places and phases: how far
// its top stands over the crest's dip towards one (dB; 0 where the crest
// rises all the way to it), how near the point that dip lies (µm), and how
// far the neighbour's flank moves the top that a fit over the crest within
// that dip finds (µm).
struct CrestForecast {
    bool beside = false; // some brighter neighbour's flank reaches the point
    double dipDb = std::numeric_limits<double>::infinity();
    double dip = std::numeric_limits<double>::infinity();
    double pull = 0;
    double brighterDb = 0, distance = 0; // the neighbour giving the shallowest dip
    bool ownTop() const { return dipDb >= kOwnTopDb; }
};

class NeighbourCrest {
public:
    // At `depth` µm down the line, lines `lineSpacing` µm apart there, the
    // pattern stretched by `stretch` where the array's end cuts the
    // apertures; the display draws `rangeDb` dB from black to white.
    NeighbourCrest(const BeamWidth& beam, double depth, double lineSpacing, double stretch, double rangeDb);

    // Beside a neighbour `brighter` times the point's echo, `distance` µm
    // across the beam; the top is fitted within `reach` µm of it, no
    // further than the dip.
    CrestForecast beside(double brighter, double distance, double reach) const;

private:
    // The crest (dB, the point's top alone 0) at `s` µm from the point
    // towards the neighbour, the lines' dB `lines` from `first` on, the
    // first line `offset` µm past the point.
    double drawn(const std::vector<double>& lines, int first, double offset, double s) const;
    // Where a parabola fitted to the crest within `reach` µm of its top at
    // `top`, where it stands within 15 dB of it, has its vertex (µm).
    double fittedTop(const std::vector<double>& lines, int first, double offset, double top, double reach) const;

    BeamWidth m_beam;
    double m_depth = 0, m_spacing = 0, m_stretch = 1, m_rangeDb = 0;
};

// The crest of the point of the board at (x, z) µm beside those of its
// neighbours kBesideFromDb to kBrighterNeighbourDb brighter lying more
// across its beam than along it (`beamWidth` µm wide there, the array's
// end widening it), its top fitted within `reach` µm.
constexpr double kBesideFromDb = 6.0;
CrestForecast brighterNeighbourCrest(const BeamWidth& beam, const ProbeGeometry& probe,
                                     const simulators::PciSimulatedPhantom::Point& point,
                                     const std::vector<simulators::PciSimulatedPhantom::Point>& all,
                                     double beamWidth, double reach, double rangeDb);

} // namespace lumbo_image
