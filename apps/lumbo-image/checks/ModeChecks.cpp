#include "lumbo-image/checks/ModeChecks.h"

#include "lumbo-image/checks/CystCheck.h"

namespace lumbo_image {

std::vector<Check> checkMode(const ImagingMode& mode, const CheckInputs& inputs)
{
    if (!inputs.phantom)
        return {notChecked(mode.name, "the imaged board's phantom is not known")};
    const simulators::PciSimulatedPhantom& phantom = *inputs.phantom;
    switch (mode.number) {
    case 0:
        // B draws the board's cysts too; a picture that holds none says
        // nothing of them, unless it draws one the board lacks.
        if (cystsInPicture(phantom, ImagedField::current()) || drawsAHole(0, phantom))
            return {checkPoints(0, phantom), checkCysts(0, phantom)};
        return {checkPoints(0, phantom)};
    case 1:
        return {checkWallOf(phantom, inputs.wall)};
    case 2:
        return {checkFlow(0, phantom, inputs.shown)};
    case 3:
        return {checkSpectrum(1, phantom)};
    case 8:
        return {checkSpeckle(0, inputs.bContrast, phantom), checkPointsAgainstB(0, inputs.bPoints, phantom)};
    default:
        return {};
    }
}

} // namespace lumbo_image
