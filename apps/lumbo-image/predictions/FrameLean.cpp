/*
 * Works out how the array's end cuts each steered frame's line through a point, and how far that
 * may shift a clipped top. `framesReaching` builds the list with `endCut`; `clippedTopSpread` and
 * `framesSaid` only read it.
 */
#include "lumbo-image/predictions/FrameLean.h"

#include "lumbo-image/checks/Check.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumbo_image {

EndCut endCut(const BeamWidth& beam, const ProbeGeometry& probe, const BeamPlace& at)
{
    if (!beam.valid() || !probe.valid())
        return {};
    const double fromEnd = (std::min(at.line, probe.elements() - 1 - at.line) + 0.5) * probe.pitch();
    const double share = beam.cutShare(at.along, fromEnd);
    return {share, share * beam.at(at.along)};
}

std::vector<FrameLean> framesReaching(const BeamWidth& beam, const ImagedField& field,
                                      const std::vector<double>& steers, double x, double z)
{
    std::vector<FrameLean> frames;
    if (!field.valid())
        return frames;
    for (const double steer : steers) {
        const BeamPlace at = field.probe.place(x, z, steer);
        if (at.along > 0 && at.along <= field.depth && at.line >= field.firstLine && at.line <= field.lastLine)
            frames.push_back({steer, endCut(beam, field.probe, at)});
    }
    return frames;
}

double clippedTopSpread(const std::vector<FrameLean>& frames)
{
    double own = 0, others = 0;
    for (const FrameLean& frame : frames) {
        // Only a steer of exactly 0 counts as unsteered. Leans of 30 there and 40 and 55 elsewhere
        // give 30 + 55 = 85 µm.
        double& lean = frame.steer == 0 ? own : others;
        lean = std::max(lean, frame.cut.lean);
    }
    return own + others;
}

std::string framesSaid(const std::vector<FrameLean>& frames)
{
    std::string said = "frames at";
    // Comparing addresses finds the first frame, which takes no comma, so the loop variable must
    // stay a reference.
    for (const FrameLean& frame : frames)
        said += format("%s %.0f° (cut %.0f %%)", &frame == frames.data() ? "" : ",",
                       frame.steer * 180 / std::numbers::pi, 100 * frame.cut.share);
    return said;
}

} // namespace lumbo_image
