/*
 * Builds a 256-entry byte table from gamma, brightness, contrast and centre, and applies it to
 * image bytes in place. CurveShape turns the settings into a window, a slope and an exponent;
 * fillCurve samples the forward or reverse curve, clamps it and inverts it if asked; roundInto
 * stores it as bytes. The static Init stops before the rounding, so the drawn curve and the stored
 * map come from the same calculation.
 */
#include "imgchain/GammaMap.h"

#include "imgchain/OptimizedFilters.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

// With these values the window is 0 to 255 and slope and exponent are 1, so forward(j) is j, the
// same identity the constructor stores.
int GammaMap::DefaultGamma = 100;
int GammaMap::DefaultBrightness = 0;
int GammaMap::DefaultContrast = 0;
int GammaMap::DefaultCenter = 0;
int GammaMap::DefaultSaturation = 0;
int GammaMap::DefaultHue = 0;

namespace
{
// What the forward and the reverse curve share: the input window that
// contrast and brightness leave, the output range it maps onto, and the
// centre inside the window.
struct CurveShape
{
    CurveShape(int gamma, int brightness, int contrast, int center)
    {
        gamma = std::clamp(gamma, 1, 500);
        brightness = std::clamp(brightness, -127, 127);
        contrast = std::clamp(contrast, -127, 127);
        int inStart = 0;
        int inEnd = 255;
        // Positive contrast narrows the input window and so steepens the curve: 50 leaves 50 to
        // 205, a slope of 255 / 155. Negative contrast narrows the output range instead: -50 gives
        // 50 to 205.
        if (contrast > 0) {
            inStart = contrast;
            inEnd = 255 - contrast;
        } else if (contrast < 0) {
            outStart = -contrast;
            outEnd = 255 + contrast;
        }
        // Positive brightness moves the window down, so lower inputs reach full white. Even at the
        // extreme settings high stays at least 1 above low (contrast and brightness 127 give 0 and
        // 1), which keeps the slope's divisor above zero.
        low = std::clamp(inStart - brightness, 0, 255);
        high = std::clamp(inEnd - brightness, 0, 255);
        c = std::clamp(std::clamp(center, 0, 255), low, high);
        slope = double(outEnd - outStart) / double(high - low);
        exponent = 100.0 / gamma;
        // The added 1 keeps both spans above zero when the centre sits on an edge of the window,
        // as forward() and reverse() divide by them.
        belowSpan = c - low + 1;
        aboveSpan = high - c + 1;
    }

    double straight(int j) const { return (j - low) * slope + outStart; }

    double forward(int j) const
    {
        // The centre keeps its straight-line value whatever the gamma; the power bends the curve
        // on both sides of it. With gamma 200 and the other settings 0, input 64 gives 256 *
        // sqrt(64 / 256) = 128.
        const double centre = straight(c);
        if (j < c - 1)
            return centre - belowSpan * slope * std::pow(double(c - 1 - j) / belowSpan, exponent) - 1;
        if (j == c - 1)
            return centre - 1;
        if (j == c)
            return centre;
        return centre + aboveSpan * slope * std::pow(double(j - c) / aboveSpan, exponent);
    }

    double reverse(int j) const
    {
        if (j < c) {
            // Here the power is measured from the window's ends, not from the centre. At or beyond
            // an end the straight line takes over, so pow() gets no zero or negative base. With
            // gamma 200 and the other settings 0, input 191 gives 255 - 256 * sqrt(64 / 256) =
            // 127.
            const int i = j - low;
            if (i < 1)
                return straight(j);
            return belowSpan * slope * std::pow(double(i) / belowSpan, exponent) + outStart;
        }
        const int n = high - j;
        if (n < 1)
            return straight(j);
        return outEnd - aboveSpan * slope * std::pow(double(n) / aboveSpan, exponent);
    }

    int outStart = 0;
    int outEnd = 255;
    int low = 0;
    int high = 255;
    int c = 0;
    double slope = 1;
    double exponent = 1;
    int belowSpan = 1;
    int aboveSpan = 1;
};

// Swaps entries i and 255 - i for i up to 126: entries 127 and 128 keep
// their places, as the stored maps have always had it.
template <typename T>
void invertTable(T* table)
{
    for (int i = 0; i < 127; ++i)
        std::swap(table[i], table[255 - i]);
}

// The clamped curve, inverted when asked; reverse picks the reverse curve.
void fillCurve(const CurveShape& shape, bool reverse, bool invert, double* out)
{
    // Inputs outside the window can overshoot, so the clamp must come before roundInto narrows to
    // a byte.
    for (int j = 0; j < 256; ++j)
        out[j] = std::clamp(reverse ? shape.reverse(j) : shape.forward(j), 0.0, 255.0);
    if (invert)
        invertTable(out);
}

void roundInto(std::uint8_t* map, const double* curve)
{
    for (int j = 0; j < 256; ++j)
        map[j] = static_cast<std::uint8_t>(sysutil::round(curve[j]));
}
} // namespace

GammaMap::GammaMap()
{
    for (int i = 0; i < 256; ++i)
        m_map[i] = static_cast<std::uint8_t>(i);
}

void GammaMap::Init(int gamma, int brightness, int contrast, int center, bool invert, double* out)
{
    fillCurve(CurveShape(gamma, brightness, contrast, center), false, invert, out);
}

void GammaMap::Init(int gamma, int brightness, int contrast, int center, bool invert)
{
    double curve[256];
    Init(gamma, brightness, contrast, center, invert, curve);
    roundInto(m_map, curve);
}

void GammaMap::InitReverse(int gamma, int brightness, int contrast, int center, bool invert)
{
    double curve[256];
    fillCurve(CurveShape(gamma, brightness, contrast, center), true, invert, curve);
    roundInto(m_map, curve);
}

bool GammaMap::Apply(std::uint8_t* data, int length) const
{
    if (!data || length <= 0)
        return false;
    OptimizedFilters::ApplyByteTable(data, length, m_map);
    return true;
}
