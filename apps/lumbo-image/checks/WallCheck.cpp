#include "lumbo-image/checks/WallCheck.h"

#include "lumbo-image/phantom/EchoPlace.h"
#include "lumbo-image/checks/MotionFit.h"
#include "lumbo-image/phantom/PhantomPoint.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace lumbo_image {

namespace {

// The wall's sine over a series of one reading a line.
SineFit fitWall(const std::vector<double>& values, double linesPerSecond, double periodSeconds)
{
    return fitAbout(values, linesPerSecond * periodSeconds);
}

} // namespace

std::vector<double> stripWallRows(const Strip& strip, int top, int bottom)
{
    const GreyImage grey = greyOf(strip.image);
    std::vector<double> rows;
    if (grey.width <= 0 || strip.newest < 0)
        return rows;
    top = std::clamp(top, 1, grey.height - 2);
    bottom = std::clamp(bottom, top, grey.height - 2);
    for (int k = 1; k <= grey.width; ++k) {
        const int x = (strip.newest + k) % grey.width;
        int best = top;
        for (int y = top; y <= bottom; ++y)
            if (grey.at(x, y) > grey.at(x, best))
                best = y;
        // A black column is a line that never came.
        rows.push_back(grey.at(x, best) > 0 ? best + peakVertex(grey, x, best, 0, 1)
                                            : std::numeric_limits<double>::quiet_NaN());
    }
    return rows;
}

Check checkWall(const std::vector<double>& lines, const std::vector<double>& stripRows, const PhantomWall& wall,
                const WallOnLine& onLine)
{
    const int linePeriod = lumboGetParam("M LRP"); // µs
    if (linePeriod <= 0 || lines.empty())
        return {false, "wall: no M lines"};
    const double linesPerSecond = 1e6 / linePeriod;
    const std::size_t used = std::min(lines.size(), static_cast<std::size_t>(5 * linesPerSecond));
    const std::vector<double> depth(lines.end() - static_cast<std::ptrdiff_t>(used), lines.end());
    const auto lost = std::count_if(depth.begin(), depth.end(), [](double d) { return std::isnan(d); });
    const std::string lostText =
        lost ? format(", %ld of its %zu lines lost, left at their time", static_cast<long>(lost), used) : std::string();
    const SineFit fit = fitWall(depth, linesPerSecond, wall.periodSeconds);
    if (!fit.valid)
        return {false, "wall: no motion found"};
    // The period as the strip draws it, a column a line: a strip that lost
    // lines without leaving their time shows the wall faster.
    const SineFit drawn = fitWall(stripRows, linesPerSecond, wall.periodSeconds);
    if (!drawn.valid)
        return {false, "wall: no motion found on the strip"};
    const double period = drawn.period / linesPerSecond;
    const double periodError = std::abs(period - wall.periodSeconds) / wall.periodSeconds;
    const double swingError = std::abs(fit.amplitude - onLine.swing);
    const double depthError = std::abs(fit.mean - onLine.depth);
    // The period's share, the displacement and the depth (µm) it may be off.
    constexpr double kPeriodShare = 0.02, kSwing = 200.0, kDepth = 500.0;
    // How far off the wall is drawn, where that fails.
    const std::string off = depthError > kDepth ? format(", %.1f mm off", depthError / 1000) : std::string();
    return {periodError <= kPeriodShare && swingError <= kSwing && depthError <= kDepth,
            format("wall: period %.3f s (board %.3f, %.1f %%), displacement %.2f mm (board %.2f), at %.1f mm "
                   "(board %.1f%s) on M line %.0f%s",
                   period, wall.periodSeconds, periodError * 100, fit.amplitude / 1000, onLine.swing / 1000,
                   fit.mean / 1000, onLine.depth / 1000, off.c_str(), onLine.line, lostText.c_str()),
            true,
            format("wall: the displacement and depth of a sine fitted to the strongest echo's depth along the "
                   "last %zu lines (%.1f s), the period of one fitted to the rows the strip draws it on; held to "
                   "the board's period within %.0f %%, its displacement within %.2f mm and its depth within "
                   "%.2f mm",
                   used, used / linesPerSecond, kPeriodShare * 100, kSwing / 1000, kDepth / 1000)};
}

Check checkWallOf(const simulators::PciSimulatedPhantom& phantom, const WallTrace* trace)
{
    const ImagedField field = ImagedField::current();
    const Aim<PhantomWall> wall = movingWall(phantom, field);
    if (!wall.target)
        return notChecked("wall", wall.missing);
    const WallOnLine onLine = wallOnLine(*wall.target, field.probe);
    const WallOnLine shown = shownWall(phantom, onLine);
    // A right picture draws the board's wall where the board puts it; one
    // drawn at another speed of sound may push it past the depth imaged.
    const SoundScale sound = SoundScale::of(phantom);
    if (shown.depth + shown.swing > field.depth - 1000 && sound.differs() &&
        onLine.depth + onLine.swing <= field.depth - 1000)
        return {false,
                format("wall: the board's moving wall at %.1f to %.1f mm is drawn at %.1f to %.1f mm, below the "
                       "%.0f mm imaged (%s)",
                       (onLine.depth - onLine.swing) / 1000, (onLine.depth + onLine.swing) / 1000,
                       (shown.depth - shown.swing) / 1000, (shown.depth + shown.swing) / 1000, field.depth / 1000,
                       sound.said().c_str())};
    if (shown.depth + shown.swing > field.depth - 1000)
        return notChecked("wall", format("the moving wall at %.1f to %.1f mm lies below the %.0f mm imaged",
                                         (shown.depth - shown.swing) / 1000, (shown.depth + shown.swing) / 1000,
                                         field.depth / 1000));
    if (!trace)
        return {false, "wall: the M lines were not followed"};
    // The rows the wall sweeps over, as the B picture beside the strip draws
    // them, and a little more, clear of the point targets on the line.
    const auto [from, to] = wallSearch(phantom, field.probe, shown, 1500);
    const PixelSpot top = pixelOfLine(0, onLine.line, from);
    const PixelSpot bottom = pixelOfLine(0, onLine.line, to);
    if (!top.valid || !bottom.valid)
        return {false, "wall: the M line's depths are not in the picture"};
    const std::vector<double> rows =
        stripWallRows(grabStrip(1), static_cast<int>(std::floor(top.y)), static_cast<int>(std::ceil(bottom.y)));
    return checkWall(trace->depths(), rows, *wall.target, onLine);
}

} // namespace lumbo_image
