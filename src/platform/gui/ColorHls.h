#pragma once

#include "platform/gui/GdiTypes.h"

// Hue, luminance and saturation on the platform's 0 to 240 scale (a grey
// reports the hue 160), in whole numbers as the platform rounds them.
namespace colorhls {

inline constexpr int kHlsMax = 240;

void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation);
// Values above 240 are taken as 240.
COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);

} // namespace colorhls
