// The colour check of one vessel of the board that the colour box holds:
// how much of it shows flow, which way it flows and how fast along its core
// against the board's own flow there, seen along the colour lines;
// measured clear of where blood comes into the vessel or the picture.
#pragma once

#include "lumbo-image/checks/Check.h"
#include "lumbo-image/checks/ColourPicture.h"
#include "lumbo-image/checks/DopplerLimits.h"
#include "lumbo-image/phantom/PhantomMotion.h"
#include "simulators/PciSimulatedPhantom.h"

#include <string>

namespace lumbo_image {

// Held to the rules of the pulsed-wave check: flow along the lines past
// the Nyquist speed is unwrapped once, a vessel the lines meet nearly
// across and a board without blood are not checked, and a still vessel
// passes when it shows no colour. Flow along the lines slower than the
// colour wall filter passes is not checked either, and behind a filter of
// the second order or more, flow within a few times its cut-off is held to
// its colour and direction but not its speed.
// The speed is held to the board's flow as the colour lines sample it:
// a pixel between two lines shows their estimates interpolated, each of
// the blood across its beam as the wall filter passes it, and the filter
// lifts the mean of the shifts the beam spreads the flow over; it may lie
// off that by a share, a level's step and as much as the noise's colour
// may pull it. Flow shows where more of the vessel is coloured than a
// still one may be and than the noise colours the tissue at its depth; a
// vessel too faint for that, or narrower than its beam and under half
// coloured, is not checked where its echo may lie under the noise or the
// colour's threshold, and fails where the picture would show its flow.
// Where another vessel's blood flows through it, its flow is read clear of
// that. Each pixel is placed where the board's own speed of sound puts its
// echo, and the speed read on the scale the board's medium gives.
// A picture shows a pulsing vessel at one moment of its cycle, the pass
// `shown` of the board's run (over its whole cycle where that is not
// known): it is held to its colour where the flow of that pass outruns the
// wall filter all through it, and to its direction; not to a speed.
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
VesselFlowReading checkVesselFlow(const ColourPicture& picture, const simulators::PciSimulatedMotion::Vessel& board,
                                  const simulators::PciSimulatedPhantom& phantom, const BoardTime& shown,
                                  const std::string& around = {});

// The wall filter the colour velocity is estimated through, as the
// configuration sets it for the B display, which draws the colour: its
// cut-off (Hz; 0 where it gives none, no filter) and its order (2 where it
// gives none, as the display takes it).
struct ColourWallFilter {
    double cutoff = 0;
    int order = 2;

    // How many times its cut-off a flow's Doppler shift must lie for the
    // colour to show the flow's own speed.
    double reach() const { return order >= 2 ? kWallFilterReach : 1.0; }
};
ColourWallFilter colourWallFilter();

} // namespace lumbo_image
