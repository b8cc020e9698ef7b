#pragma once

#include "imgchain/prmsScanConvertBxIq.h"

#include <cstdint>

class KvzProbe;

// The blanking masks that weight the main angles of a compound cycle pixel
// by pixel: each steered frame fades out over its last lines, the centre
// frame counts twice and fades at its edges only where a steered frame
// covers whole, and the weights of a pixel add up to 256 (fixed point,
// 256 = 1). Pixels the centre frame does not cover are blanked in every mask.
namespace compound {

constexpr int kTaperLines = 12;

// Weight of line e of a frame of W lines: 256 inside, a raised-cosine taper
// over the twelve lines at each edge, 0 outside 0 .. W - 1.
int BlankingWeight(int e, int W);

// masks: one width x height plane per main angle of the geometry's cycle;
// sum: a further plane for the weights' sum. A null probe, or a geometry
// without an inverse mapping, blanks everything.
void BuildBlankingMasks(const prmsScanConvertBxIq& geometry, const KvzProbe* probe, int width, int height,
                        std::uint16_t* const* masks, std::uint16_t* sum);

} // namespace compound
