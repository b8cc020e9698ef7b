#include "lumbo-image/phantom/EchoPlace.h"

#include "lumbo/lumbo.h"

namespace lumbo_image {

// The configuration's speed of sound over the board's.
double echoStretch(const simulators::PciSimulatedPhantom& phantom)
{
    const double configured = lumboGetParam("soundvelocity");
    return configured > 0 && phantom.sound() > 0 ? configured / phantom.sound() : 1.0;
}

double shownAlong(const simulators::PciSimulatedPhantom& phantom, double along)
{
    return along * echoStretch(phantom);
}

double boardAlong(const simulators::PciSimulatedPhantom& phantom, double shown)
{
    return shown / echoStretch(phantom);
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
