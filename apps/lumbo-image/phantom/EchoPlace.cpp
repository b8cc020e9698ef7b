/*
 * Converts between depths in the board's phantom and depths as shown, by one ratio of two speeds
 * of sound. shownAlong() multiplies by it and boardAlong() divides, so each undoes the other;
 * echoSample() works from the phantom's own speed alone.
 */
#include "lumbo-image/phantom/EchoPlace.h"

#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

// The configuration's speed of sound over the board's.
double echoStretch(const simulators::PciSimulatedPhantom& phantom)
{
    const double configured = lumboGetParam("soundvelocity");
    // Speeds of 1540 over 1480 show an echo from 40000 µm at about 41622. If either is not
    // positive, depths stay as they are.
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

std::pair<double, double> wallSearch(const simulators::PciSimulatedPhantom& phantom, const ProbeGeometry& probe,
                                     const WallOnLine& shown, double margin)
{
    constexpr double kBeside = 2000, kEchoClear = 1000; // µm
    const double top = shown.depth - shown.swing, bottom = shown.depth + shown.swing;
    double from = top - margin, to = bottom + margin;
    for (const auto& point : phantom.points()) {
        // The point's distance from the line is measured at its own depth along the beam.
        const BeamPlace at = probe.place(point.x, point.z);
        double x = 0, z = 0;
        probe.position(shown.line, at.along, x, z);
        if (std::hypot(point.x - x, point.z - z) > kBeside)
            continue;
        const double drawn = shownAlong(phantom, at.along);
        // With top 30000 and margin 5000, a point drawn at 27000 moves the start from 25000 to
        // 28000; one at 29500 moves it to 30000 at most.
        if (drawn < top)
            from = std::max(from, std::min(drawn + kEchoClear, top));
        else if (drawn > bottom)
            to = std::min(to, std::max(drawn - kEchoClear, bottom));
    }
    return {from, to};
}

double echoSample(const simulators::PciSimulatedPhantom& phantom, double along, double frequency)
{
    // There and back, with sound in µm a second: 15400 µm at 1540 m/s and 40 MHz is sample 800.
    return along * 2 * frequency / (phantom.sound() * 1e6);
}

} // namespace lumbo_image
