#include "platform/gui/ColorHls.h"

#include <algorithm>

namespace colorhls {

namespace {

constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int hueToChannel(int low, int high, int hue)
{
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    if (hue < kHlsMax / 6)
        return low + ((high - low) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return high;
    if (hue < kHlsMax * 2 / 3)
        return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return low;
}

int toByte(int channelOnHlsScale)
{
    return std::clamp((channelOnHlsScale * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
}

} // namespace

void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation)
{
    const int r = GetRValue(rgb);
    const int g = GetGValue(rgb);
    const int b = GetBValue(rgb);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const int l = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int h = kUndefinedHue;
    int s = 0;
    if (high != low) {
        const int range = high - low;
        s = l <= kHlsMax / 2 ? (range * kHlsMax + (high + low) / 2) / (high + low)
                             : (range * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
        const auto delta = [&](int c) { return ((high - c) * (kHlsMax / 6) + range / 2) / range; };
        if (r == high)
            h = delta(b) - delta(g);
        else if (g == high)
            h = kHlsMax / 3 + delta(r) - delta(b);
        else
            h = 2 * kHlsMax / 3 + delta(g) - delta(r);
        if (h < 0)
            h += kHlsMax;
        if (h > kHlsMax)
            h -= kHlsMax;
    }
    if (hue)
        *hue = static_cast<WORD>(h);
    if (luminance)
        *luminance = static_cast<WORD>(l);
    if (saturation)
        *saturation = static_cast<WORD>(s);
}

COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation)
{
    const int h = std::min<int>(hue, kHlsMax);
    const int l = std::min<int>(luminance, kHlsMax);
    const int s = std::min<int>(saturation, kHlsMax);
    if (s == 0) {
        const int grey = l * kRgbMax / kHlsMax;
        return RGB(grey, grey, grey);
    }
    const int high = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                      : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int low = 2 * l - high;
    return RGB(toByte(hueToChannel(low, high, h + kHlsMax / 3)), toByte(hueToChannel(low, high, h)),
               toByte(hueToChannel(low, high, h - kHlsMax / 3)));
}

} // namespace colorhls
