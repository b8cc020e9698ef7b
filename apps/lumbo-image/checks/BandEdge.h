// A steady flow's speed off its band's outer edge, as a trace follows it,
// read on the band's power: each row's mean grey over the sweep turned back
// into the mean power it shows, the noise's taken off. The edge is taken a
// few dB under the band's peak, past its shoulder, where the spread that the
// pulse's band and the beam give its fastest blood sets its flank, and as
// far down as the strip shows a power reliably (a few dB under black, and
// no lower than the noise): a faint band's edge is read nearer its peak,
// where its fastest blood spreads less past its shift, and a band whose peak
// stands too little over that has no edge anyone can read.
#pragma once

#include "lumbo-image/checks/DopplerEnvelope.h"
#include "lumbo-image/checks/DopplerSpread.h"
#include "lumbo-image/checks/StripPower.h"

namespace lumbo_image {

// The edge is taken this many dB under the band's peak (measured: 4 to 6 dB
// read the linear probes' and the convex probe's vessels of 1 to 8 mm at 25
// to 100 mm within 4 %, 3 dB faint bands within 5 % slow).
constexpr double kEdgeDb = 6;
// A band whose peak stands less than this over what the strip shows
// reliably has no edge to read.
constexpr double kLeastEdgeDb = 3;
// A row's mean grey tells its power down to this many dB under black
// (measured: a 1 mm vessel's band at 100 mm on the linear probe, its mean
// about black at its peak, shows specks of noise 5 dB under black well
// beyond its edge).
constexpr double kUnderBlackDb = 3;

struct BandEdge {
    bool found = false;   // an edge to read
    bool cutByEnd = false; // the band stands over the edge's level up to the scale's end
    bool atEnd = false;   // the band shows on the scale's last rows
    double peakRow = 0;   // rows from the baseline
    double peakDb = 0;    // the band's mean power at its peak, dB over black
    double noiseDb = 0;   // the noise's, dB over black (-99: black)
    double reachDb = 0;   // how far the peak stands over what the strip shows reliably
    double levelDb = 0;   // the edge's level under the peak
    double edgeRow = 0;   // rows from the baseline
    double spread = 0;    // the share of its shift by which one speed spreads past it at that level

    // The fastest blood's shift, rows from the baseline.
    double shiftRows() const { return edgeRow / (1 + spread); }
};

// The band of `read` on a strip of `rowsPerBin` rows a bin, drawn on the
// display's grey map `power`, its fastest blood spread as `spread` gives.
BandEdge readBandEdge(const DopplerEnvelope& read, double rowsPerBin, const StripPower& power,
                      const DopplerSpread& spread);

} // namespace lumbo_image
