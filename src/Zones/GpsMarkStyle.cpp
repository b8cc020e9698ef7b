#include "Zones/GpsMarkStyle.h"

#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> s_depthsWarned{false};

// A colour part, kept within a byte: a mark far beyond the view depth stays
// fully red or blue instead of wrapping round towards green.
int colourByte(double value)
{
    return std::clamp(static_cast<int>(value), 0, 255);
}

}  // namespace

GpsMarkStyle::Depths GpsMarkStyle::Checked(double inPlane, double viewDepth)
{
    if (viewDepth > 0 && viewDepth > inPlane)
        return Depths{inPlane, viewDepth};
    if (!s_depthsWarned.exchange(true))
        kvzLogger::kvzLogHelper("src/Zones/CZoneGPS", __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"MaxViewDepthInMM %.2f must exceed InplaneInMM %.2f and 0: using %.0f and %.0f", viewDepth, inPlane,
            kDefaultViewDepth, kDefaultInPlane);
    return Depths{};
}

GpsMarkStyle GpsMarkStyle::Of(double d, const Depths& depths, bool scaleBrightness, bool fadeOut, bool sameSize)
{
    const double b = depths.inPlane;
    const double D = depths.viewDepth;
    GpsMarkStyle style;
    // A distance the tracker could not resolve places no mark.
    if (!std::isfinite(d) || (fadeOut && std::fabs(d) > D)) {
        style.drawn = false;
        return style;
    }
    int red = d > b ? colourByte(d * 128 / D + 127) : 0;
    int blue = d < -b ? colourByte(std::fabs(d) * 128 / D + 127) : 0;
    int green = std::max(0, 255 - red - blue);
    if (scaleBrightness && d > b) {
        const double factor = std::max(0.0, (D - d + 0.2 * (D - b)) / ((D - b) + 0.2 * (D - b)));
        red = colourByte(red * factor);
        green = colourByte(green * factor);
        blue = colourByte(blue * factor);
    }
    style.colour = RGB(red, green, blue);
    // At least the smallest size, also beyond the view depth.
    style.size = sameSize ? 9 : std::max(2, static_cast<int>((D - std::fabs(d)) * 7 / D + 2));
    style.nearFont = std::fabs(d) < b;
    return style;
}
