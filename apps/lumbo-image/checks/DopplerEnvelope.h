// What a spectral strip shows of the flow in its gate, read as a
// sonographer reads it: the strip's own noise, taken on the rows across the
// baseline from the flow; whether a band stands clear of that noise; each
// row's mean grey over the sweep, which a steady flow's edge is read off; an
// envelope near each column's brightest; and whether the band runs off the
// scale's end and wraps round to the other side.
#pragma once

#include "lumbo-image/session/ImageGrab.h"

#include <vector>

namespace lumbo_image {

// How far a band must stand over the strip's noise, in grey levels of the
// strip's log-compressed map (about 5 a dB with the shipped map), to be read
// as flow: 2 dB there. The noise is the level its brightest hundredth reaches,
// averaged over about a bin and a few columns. Measured: strips of noise
// alone (the small linear probe's gates at 90-112 mm) stand 0-1 over it, a
// 1.5 mm vessel at 112 mm on the linear probe 5; the faintest band read
// right, the small linear probe's gate at 70 mm, 16-20.
constexpr double kBandMargin = 10;
// Each column's envelope lies where its level, coming in from the scale's
// end, first reaches this share of its height over the noise (and the
// margin over it): about a dB under the column's brightest, so that the
// spread of the pulse's band and the beam about each speed (a third and
// more of the shift on the convex probe) stays out of it; a pulsing
// vessel's cycle is read off it. A broad band's top lies under its fastest
// blood's shift: a vessel wholly in the gate reads up to 10-16 % slow.
constexpr double kEnvelopeShare = 0.975;

// Where a strip's shifts lie: the row of no shift, the rows a whole pulse
// rate spans (the strip's height) and which way the flow shows, +1 above
// the baseline (towards the array), -1 below.
struct StripScale {
    double baselineRow = 0;
    int bins = 128;
    int side = 1;
};

struct DopplerEnvelope {
    bool black = true;  // nothing lit away from the rows about no shift
    double noise = 0;   // grey
    double band = 0;    // the band's typical column's brightest level, grey
    bool wraps = false; // the band runs past the scale's end on its side
    // The shares of the columns whose envelope lies on the scale's last
    // bin, and that are lit over the noise on its last rows and again on
    // the far end's across the baseline: a wrap's evidence.
    double envelopeAtEnd = 0, cameBack = 0;
    // Lit over the noise on the scale's last rows on its side (its top
    // there, wrapped or not).
    bool reachesEnd = false;
    // Column by column, oldest first: the envelope's distance from the
    // baseline in rows (NaN where the column shows nothing over the noise).
    std::vector<double> envelope;
    // The steady peak: the envelope's median, rows from the baseline (-1 when none).
    double peak = -1;
    // Row by row on the flow's side, from the first clear of what the wall
    // filter leaves about no shift out to the scale's end: the row's
    // distance from the baseline and its mean grey over the sweep.
    std::vector<double> rows, meanGrey;
    // The mean grey of the noise's rows.
    double noiseGrey = 0;

    bool clear() const { return !black && band >= noise + kBandMargin; }
};

// What the wall filter leaves of still tissue lies within this many bins of
// no shift: no band is read there.
constexpr double kClutterBins = 4;
// The scale's last rows: this many bins at its end.
constexpr double kEndBins = 2;
// A band wraps where more than this share of the columns shows it so.
constexpr double kWrapShare = 0.03;

// Reads a strip whose newest column is `newest` (-1: the columns in their
// own order).
DopplerEnvelope readEnvelope(const RgbImage& image, const StripScale& scale, int newest = -1);

} // namespace lumbo_image
