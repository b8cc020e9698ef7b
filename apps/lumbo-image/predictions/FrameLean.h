// How compound B's steered frames draw a point whose top the converter
// clips, worked out from the probe, the B beam and the frames' steerings
// alone, never from the picture. Near the array's end the end cuts the
// apertures of a frame's lines through a point to their inner part: such a
// beam is wider and fainter and leans across its line, and the frame draws
// the point off its place by the share cut times the beam's width (as B
// draws it, pointAllowance). An unclipped top is the frames' echoes added,
// its peak where they peak together. A top clipped white is flat wherever
// the unsteered frame passes the converter's full scale; what picks out
// the brightest of that flat is the other frames' drawing of the point,
// each clipped or a little under full scale as its cut leaves it, its
// crest tilted across the rows by its steering, so that the row through
// the top meets it off the point's place (as the rows fall, it moves from
// a row's spacing to the next). Its middle lies within the reach of the
// frames' own drawings: as far from B's as B's line leans and as the most
// leaning other frame does.
#pragma once

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/ProbeGeometry.h"

#include <string>
#include <vector>

namespace lumbo_image {

// The share of the apertures of the line through `at` that the array's end
// cuts (BeamWidth::cutShare), and how far that draws a point off its place
// (µm): the share times the beam's width there.
struct EndCut {
    double share = 0;
    double lean = 0;
};
EndCut endCut(const BeamWidth& beam, const ProbeGeometry& probe, const BeamPlace& at);

// One frame of compound B that reaches a point: its steering (radians) and
// how its line through the point is cut.
struct FrameLean {
    double steer = 0;
    EndCut cut;
};

// The frames of `steers` (0 for the unsteered one, whose lines B fires
// too) whose lines through (x, z) µm lie in the field: a frame steered
// past the array's end there adds nothing to the point.
std::vector<FrameLean> framesReaching(const BeamWidth& beam, const ImagedField& field,
                                      const std::vector<double>& steers, double x, double z);

// How far compound's clipped top may lie from B's (µm): B's unsteered
// drawing leans by its own cut, and compound's flat top's middle lies
// within the reach of the frames' drawings, as far again as the most
// leaning of the other frames draws it. 0 where no frame's line is cut.
double clippedTopSpread(const std::vector<FrameLean>& frames);

// "frames at 0° (cut 20 %), -5° (cut 29 %)", for the check's workings.
std::string framesSaid(const std::vector<FrameLean>& frames);

} // namespace lumbo_image
