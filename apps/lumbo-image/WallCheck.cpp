#include "WallCheck.h"

#include "MotionFit.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumbo_image {

Check checkWall(const std::vector<double>& lines, int gaps, const PhantomWall& wall,
                const WallOnLine& onLine)
{
    const int linePeriod = lumboGetParam("M LRP"); // µs
    if (linePeriod <= 0 || lines.empty())
        return {false, "wall: no M lines"};
    if (gaps)
        return {false, format("wall: %d gaps between the M lines", gaps)};
    const double linesPerSecond = 1e6 / linePeriod;
    const std::size_t used = std::min(lines.size(), static_cast<std::size_t>(5 * linesPerSecond));
    const std::vector<double> depth(lines.end() - static_cast<std::ptrdiff_t>(used), lines.end());
    const double shortest = std::max(4.0, 0.25 * linesPerSecond * wall.periodSeconds);
    const SineFit fit = fitSine(depth, shortest, std::min(3.0 * linesPerSecond * wall.periodSeconds,
                                                          0.9 * static_cast<double>(depth.size())));
    if (!fit.valid)
        return {false, "wall: no motion found"};
    const double period = fit.period / linesPerSecond;
    const double periodError = std::abs(period - wall.periodSeconds) / wall.periodSeconds;
    const double swingError = std::abs(fit.amplitude - onLine.swing);
    const double depthError = std::abs(fit.mean - onLine.depth);
    return {periodError <= 0.02 && swingError <= 200.0 && depthError <= 500.0,
            format("wall: period %.3f s (board %.3f, %.1f %%), displacement %.2f mm (board %.2f), at %.1f mm "
                   "(board %.1f) on M line %.0f",
                   period, wall.periodSeconds, periodError * 100, fit.amplitude / 1000, onLine.swing / 1000,
                   fit.mean / 1000, onLine.depth / 1000, onLine.line)};
}

Check checkWallOf(const simulators::PciSimulatedPhantom& phantom, const WallTrace* trace)
{
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(phantom, field);
    if (!wall.target)
        return notChecked("wall", wall.missing);
    const WallOnLine onLine = wallOnLine(*wall.target, field.probe);
    if (onLine.depth + onLine.swing > field.depth - 1000)
        return notChecked("wall", format("the moving wall at %.1f to %.1f mm lies below the %.0f mm imaged",
                                         (onLine.depth - onLine.swing) / 1000, (onLine.depth + onLine.swing) / 1000,
                                         field.depth / 1000));
    if (!trace)
        return {false, "wall: the M lines were not followed"};
    return checkWall(trace->depths(), trace->gaps(), *wall.target, onLine);
}

} // namespace lumbo_image
