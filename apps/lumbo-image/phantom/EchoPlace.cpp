#include "lumbo-image/phantom/EchoPlace.h"

#include "lumbo/lumbo.h"

namespace lumbo_image {

namespace {

// The configuration's speed of sound over the board's.
double stretch(const simulators::PciSimulatedPhantom& phantom)
{
    const double configured = lumboGetParam("soundvelocity");
    return configured > 0 && phantom.sound() > 0 ? configured / phantom.sound() : 1.0;
}

} // namespace

double shownAlong(const simulators::PciSimulatedPhantom& phantom, double along)
{
    return along * stretch(phantom);
}

double boardAlong(const simulators::PciSimulatedPhantom& phantom, double shown)
{
    return shown / stretch(phantom);
}

WallOnLine shownWall(const simulators::PciSimulatedPhantom& phantom, const WallOnLine& wall)
{
    return {wall.line, shownAlong(phantom, wall.depth), shownAlong(phantom, wall.swing)};
}

double echoSample(const simulators::PciSimulatedPhantom& phantom, double along, double frequency)
{
    return along * 2 * frequency / (phantom.sound() * 1e6);
}

} // namespace lumbo_image
