#include "ModeAim.h"

namespace lumbo_image {

int modeDepth(const ImagingMode& mode, const RunTargets& run)
{
    if (mode.number != 1 || run.depthAsked || !run.phantom)
        return run.depthMm;
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
    if (!wall.target)
        return run.depthMm;
    return std::clamp(std::max(run.depthMm, depthHolding(wallOnLine(*wall.target, field.probe))), kLeastDepth,
                      kMostDepth);
}

Search aimMode(const ImagingMode& mode, const RunTargets& run)
{
    Search search;
    if (mode.layout != Layout::StripBesideB || !run.phantom)
        return search;
    const ImagedField field = ImagedField::current();
    // The configuration's line and gate settings, which the mode's own
    // line, window and gate follow where it binds them; set directly too
    // for a mode that does not bind them.
    const auto aim = [](const char* position, const char* depth, int line, int start) {
        lumboSetParamI(position, line);
        lumboSetParamI(depth, start);
        lumboSetParamI("M Horizontal Line Pos", line);
        lumboSetParamI("M SV Start", start);
    };
    if (mode.number == 1) {
        lumboSetParamI("M SV Size", static_cast<int>(field.depth));
        const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
        if (!wall.target) {
            aim("m-mline pos", "m-mline depth", lumboGetParam("M Horizontal Line Pos"), 0);
            return search;
        }
        const WallOnLine onLine = wallOnLine(*wall.target, field.probe);
        aim("m-mline pos", "m-mline depth", static_cast<int>(onLine.line), 0);
        // Clear of the point targets and cysts that the line passes.
        search = {onLine.depth - onLine.swing - 3000, onLine.depth + onLine.swing + 3000};
        return search;
    }
    const Aim<PhantomVessel> vessel = vesselInPicture(*run.phantom, field);
    if (!vessel.target)
        return search;
    const BeamPlace at = field.probe.place(vessel.target->centreX(), vessel.target->centreZ());
    const int size = lumboGetParam("M SV Size");
    aim("pw-gate pos", "pw-gate depth", static_cast<int>(std::lround(at.line)),
        static_cast<int>(std::lround(at.along - size / 2.0)));
    return search;
}

} // namespace lumbo_image
