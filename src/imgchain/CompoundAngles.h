#pragma once

#include "imgchain/prmsScanConvertBxIq.h"

class KvzProbe;

// Steering and line densities of the frames of a compound cycle: A frames,
// of which the last S are side frames; the M = A - S main angles steer
// symmetrically around the unsteered centre frame M / 2.
namespace compound {

// Steering of frame i in thousandths of a degree; 0 for an index outside the cycle.
int GetBXAngle(const prmsScanConvertBxIq& geometry, int i);
// The steering frame i is acquired and drawn at: GetBXAngle limited to the
// probe's largest steering angle, as the sequencer limits its beams. A
// frame drawn steered further than it was fired would put every echo
// beside where it came from. Unlimited without a probe.
int steeringOf(const prmsScanConvertBxIq& geometry, const KvzProbe* probe, int i);
// Doublings that bring density up to at least target (0 for density <= 0),
// stopping before a doubling would overflow.
int upsampleRepetitions(int density, int target);
// density x 2 ^ upsampleRepetitions(density, target).
int upsampledLineDensity(int density, int target);

} // namespace compound
