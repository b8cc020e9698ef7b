#include "ModeAim.h"

#include "EchoPlace.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// The colour box, its size kept, centred on the vessel's echoes: across on
// the line through the vessel's middle, down on the colour sample its
// echoes come back in from there; within the B image.
void aimColourBox(const simulators::PciSimulatedPhantom& phantom, const ImagedField& field)
{
    const Aim<PhantomVessel> vessel = vesselInPicture(phantom, field);
    const int colourRate = lumboGetParam("Color Sampling Freq");
    const int bRate = lumboGetParam("b-sampl freq");
    LumboRect box{};
    LumboRect image{};
    if (!vessel.target || colourRate <= 0 || bRate <= 0 || !lumboGetParamR("Color Rect", &box) ||
        !lumboGetParamR("b-image rect", &image))
        return;
    const BeamPlace at = field.probe.place(vessel.target->centreX(), vessel.target->centreZ());
    // The B image's samples as colour samples: both count time from the line's start.
    const double toColour = static_cast<double>(colourRate) / bRate;
    const int first = static_cast<int>(std::ceil(std::min(image.top, image.bottom) * toColour));
    const int last = static_cast<int>(std::floor(std::max(image.top, image.bottom) * toColour));
    const auto place = [](double centre, int size, int least, int most) {
        return std::clamp(static_cast<int>(std::lround(centre - size / 2.0)), least, std::max(least, most - size));
    };
    const int width = std::min(box.right - box.left, std::abs(image.right - image.left));
    const int height = std::min(box.bottom - box.top, last - first);
    const int left = place(at.line, width, std::min(image.left, image.right), std::max(image.left, image.right));
    const int top = place(echoSample(phantom, at.along, colourRate), height, first, last);
    lumboSetParamR("Color Rect", left, top, left + width, top + height);
}

} // namespace

int modeDepth(const ImagingMode& mode, const RunTargets& run)
{
    if (mode.number != 1 || run.depthAsked || !run.phantom)
        return run.depthMm;
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(*run.phantom, field);
    if (!wall.target)
        return run.depthMm;
    const WallOnLine shown = shownWall(*run.phantom, wallOnLine(*wall.target, field.probe));
    return std::clamp(std::max(run.depthMm, depthHolding(shown)), kLeastDepth, kMostDepth);
}

Search aimMode(const ImagingMode& mode, const RunTargets& run)
{
    Search search;
    if (!run.phantom)
        return search;
    const ImagedField field = ImagedField::current();
    if (mode.layout == Layout::ColourOverB) {
        aimColourBox(*run.phantom, field);
        return search;
    }
    if (mode.layout != Layout::StripBesideB)
        return search;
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
        // Where the wall's echo shows along the line, which with the
        // configured speed of sound off the board's lies off the wall; the
        // check then names what the lines show.
        const WallOnLine shown = shownWall(*run.phantom, wallOnLine(*wall.target, field.probe));
        aim("m-mline pos", "m-mline depth", static_cast<int>(shown.line), 0);
        // Clear of the point targets and cysts that the line passes.
        search = {shown.depth - shown.swing - 3000, shown.depth + shown.swing + 3000};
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
