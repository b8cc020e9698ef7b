// The colour check of one vessel of the board that the colour box holds:
// how much of it shows flow, which way it flows and how fast along its core
// against the board's own flow there, seen along the colour lines;
// measured clear of where blood comes into the vessel or the picture.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "lumbo-image/predictions/ColourPrediction.h"
#include "simulators/PciSimulatedPhantom.h"

#include <string>

namespace lumbo_image {

// The picture is held to what `predicted` says a right one shows there,
// and to the rules of the pulsed-wave check: flow along the lines past the
// Nyquist speed is held to each pixel's correlation wrapped as the scale
// wraps it, and unwrapped once, a vessel the lines meet nearly across
// and a board without blood are not checked, and a still vessel passes
// when it shows no colour. Flow whose shift the wall filter passes too
// little of to colour it is not checked, nor a vessel that a filter
// passing under half its flow's power leaves under half coloured (its
// faster blood alone); behind a filter of the second order or more, flow
// within a few times its cut-off is held to its colour and direction but
// not its speed.
// The speed is read as a user reads it, on the scale the picture draws
// (the presets' speed of sound), and held to the board's flow as the
// colour lines sample it: a pixel between two lines shows their estimates
// interpolated, each of the blood across its beam as the wall filter
// passes it, and the filter lifts the mean of the shifts the beam spreads
// the flow over; it may lie off that by a share, a level's step and as
// much as the noise's colour may pull it. The noise is measured in the
// tissue clear of where the vessel is drawn, so that colour drawn aside or
// wider is no noise; colour centred aside of the vessel's axis, or drawn
// across it wider than the beam, the lines and the gate spread its blood
// as far as its echo carries, fails. Flow shows where more of the vessel is coloured than
// a still one may be and than the noise colours the tissue at its depth; a
// vessel showing no more, too faint or narrower than its beam, is not
// checked where its echo may lie under the noise or the colour's
// threshold, and fails where the picture would show its flow. A vessel
// narrower than its beam whose echo is forecast at
// the colour's threshold is not held to a speed where the wall filter's
// lift brings a flow 30 % faster or slower within what a reading may lie
// off there.
// Where another vessel's blood flows through it, its flow is read clear of
// that. Each pixel is placed where the board's own speed of sound puts its
// echo. A vessel narrower than its beam shows the speeds of the few
// scatterers its beam meets in the pass shown: its speed is held where the
// forecast of that pass's blood holds a right picture within what a
// reading may lie off, and tells it from a right picture of the vessel
// flowing 30 % faster or slower in that pass.
// A picture shows a pulsing vessel at one moment of its cycle, the pass
// `shown` of the board's run (over its whole cycle where that is not
// known): it is held to its colour where the flow of that pass outruns the
// wall filter all through it, and to its direction; to the speed when each
// colour line fired its ensemble in the pass (`predicted` says when) where
// its flow changes little over the ensembles, or, where when is not known,
// to the speed of the pass where it changes little over it. A fast reading
// is allowed the push the wall-filtered noise gives the colour's mean, a
// few levels. Behind a filter of the first order it is held so wherever
// the filter leaves enough of the flow of the moment, as a steady flow is.
// Where none of it outruns a steeper filter, the filter still leaves part
// of its faster moments: what colour it shows is held to its direction.
// A vessel under half as wide as its beam is held to its colour and
// direction alone.
// `around` names the tissue's colour beside the vessel's.
struct VesselFlowReading {
    // The reading, without the check's name; `workings` how it was made.
    Check check;
    // The verdict in a few words, for a line that names several vessels.
    std::string brief;
    // Where its flow was read: its own place, apart from a vessel crossing
    // it; not placed where no stretch of it lay clear of its ends, edges
    // and other vessels.
    double x = 0, z = 0;
    bool placed = false;
};
// `board` is one of `phantom`'s vessels, told from the others by its place in them.
// `predicted` what a right picture of the board shows, as the settings make it.
VesselFlowReading checkVesselFlow(const ColourPrediction& predicted, const ColourPicture& picture,
                                  const simulators::PciSimulatedMotion::Vessel& board,
                                  const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown,
                                  const std::string& around = {});

} // namespace lumbo_image
