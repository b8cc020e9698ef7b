#include "lumbo-image/checks/CystCheck.h"

#include "lumbo-image/checks/BeamWidth.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/phantom/PhantomTargets.h"
#include "lumbo-image/phantom/SoundScale.h"
#include "lumbo/lumbo.h"

#include <algorithm>
#include <cmath>

namespace lumbo_image {

namespace {

// Of the pixels read of a middle and of a ring, the fewest that tell them.
constexpr int kMiddleLeast = 4;
constexpr int kSpeckleLeast = 30;
// How far inside the picture's field its pixels are read (µm).
constexpr double kFieldMargin = 500;

int share(std::vector<int>& greys, int percent)
{
    if (greys.empty())
        return -1;
    const auto at = greys.begin() + static_cast<std::ptrdiff_t>((greys.size() - 1) * percent / 100);
    std::nth_element(greys.begin(), at, greys.end());
    return *at;
}

} // namespace

double CystDrawn::darker() const
{
    return (speckle - middle) * kDbPerGrey;
}

CystDrawn drawnCyst(int display, const GreyImage& image, const simulators::PciSimulatedPhantom& phantom,
                    const CystForecast& forecast)
{
    CystDrawn drawn;
    const ImagedField field = ImagedField::current();
    const PixelMap map = pixelMap(display);
    int mx = 0, my = 0;
    if (!field.valid() || !map.valid || !lumboGetMicronsPerPixel(display, &mx, &my) || mx <= 0 || my <= 0)
        return drawn;
    // Where the board puts it: a picture drawn to another depth scale (the
    // presets' speed of sound not the board's) draws it elsewhere.
    const PixelSpot centre = pixelOf(display, forecast.cyst.x, forecast.cyst.z);
    if (!centre.valid)
        return drawn;
    const double reach = forecast.ringTo + kFieldMargin;
    const int rx = static_cast<int>(std::ceil(reach / mx)), ry = static_cast<int>(std::ceil(reach / my));
    const int cx = static_cast<int>(std::lround(centre.x)), cy = static_cast<int>(std::lround(centre.y));
    std::vector<int> middle, ring;
    for (int v = cy - ry; v <= cy + ry; ++v)
        for (int u = cx - rx; u <= cx + rx; ++u) {
            if (!image.contains(u, v))
                continue;
            const double x = map.lateral(u), z = map.depth(v);
            if (!field.holds(x, z, kFieldMargin))
                continue;
            if (forecast.inMiddle(phantom, x, z))
                middle.push_back(image.at(u, v));
            else if (forecast.inRing(phantom, x, z))
                ring.push_back(image.at(u, v));
        }
    drawn.middlePixels = static_cast<int>(middle.size());
    drawn.specklePixels = static_cast<int>(ring.size());
    drawn.middle = share(middle, 95);
    drawn.speckle = share(ring, 50);
    return drawn;
}

Check checkCysts(int display, const simulators::PciSimulatedPhantom& phantom)
{
    const ImagedField field = ImagedField::current();
    const std::vector<CystForecast> forecasts = forecastCysts(phantom, field, BeamWidth::current());
    if (forecasts.empty())
        return notChecked("cysts", format("none of the board's %zu cysts lies in the %.0f mm picture",
                                          phantom.cysts().size(), field.depth / 1000));
    const GreyImage image = grabGrey(display);
    std::string workings = format("cysts, each where the board puts it (x, z, radius mm), its middle (a beam's "
                                  "width inside its wall) and the speckle about it, the grey its middle's "
                                  "brightest twentieth passes against the speckle's median; each at least %.0f dB "
                                  "under it:\n",
                                  kCystDarkerDb);
    int read = 0, dark = 0, unread = 0;
    const CystForecast* worst = nullptr;
    CystDrawn worstDrawn;
    std::string firstUnread;
    for (const CystForecast& forecast : forecasts) {
        const auto& cyst = forecast.cyst;
        workings += format("  at %.1f, %.1f, %.2f mm, the beam %.2f mm wide: ", cyst.x / 1000, cyst.z / 1000,
                           cyst.radius / 1000, forecast.beamWidth / 1000);
        CystDrawn drawn;
        std::string why = forecast.unread;
        if (why.empty()) {
            drawn = drawnCyst(display, image, phantom, forecast);
            if (drawn.middlePixels < kMiddleLeast)
                why = format("its middle holds %d pixels clear of the board's other targets, under %d", drawn.middlePixels,
                             kMiddleLeast);
            else if (drawn.specklePixels < kSpeckleLeast)
                why = format("the speckle about it holds %d pixels clear of the board's other targets, under %d",
                             drawn.specklePixels, kSpeckleLeast);
        }
        if (!why.empty()) {
            ++unread;
            if (firstUnread.empty())
                firstUnread = format("at %.1f, %.1f mm ", cyst.x / 1000, cyst.z / 1000) + why;
            workings += "not read: " + why + "\n";
            continue;
        }
        ++read;
        const bool isDark = drawn.darker() >= kCystDarkerDb;
        dark += isDark;
        workings += format("middle %d grey (%d pixels), speckle %d grey (%d pixels): %.1f dB under it%s\n",
                           drawn.middle, drawn.middlePixels, drawn.speckle, drawn.specklePixels, drawn.darker(),
                           isDark ? "" : ", too bright for an empty cyst");
        if (!worst || drawn.darker() < worstDrawn.darker()) {
            worst = &forecast;
            worstDrawn = drawn;
        }
    }
    if (!worst)
        return {true, "cysts: not checked: " + firstUnread, false, workings};
    const bool passed = dark == read;
    std::string text = format("cysts: %d of %d dark where the board puts them (", dark, read);
    text += passed ? format("the least %.1f dB under the speckle about it", worstDrawn.darker())
                   : format("at %.1f, %.1f its middle %.1f dB under the speckle about it", worst->cyst.x / 1000,
                            worst->cyst.z / 1000, worstDrawn.darker());
    text += format(", at least %.0f)", kCystDarkerDb);
    if (!passed && worstDrawn.speckle * kDbPerGrey < kCystDarkerDb)
        text += "; the speckle about it drawn black";
    if (unread)
        text += format("; %d not read (%s)", unread, firstUnread.c_str());
    const SoundScale sound = SoundScale::of(phantom);
    if (!passed && sound.differs())
        text += "; " + sound.drawn() + format(" (board %.0f m/s)", sound.board);
    return {passed, text, true, workings};
}

} // namespace lumbo_image
