// A display's setting as the configuration the run images with gives it:
// the displays' file of its settings folder, which the SDK reads its
// displays from.
#pragma once

namespace lumbo_image {

// The integer variable `id` of the first display of `type` ("B",
// "Spectrum", ...) in the run's displays.xml; `fallback` where the file or
// the display does not give it.
int displaySetting(const wchar_t* type, const wchar_t* id, int fallback);

// How a display draws echo level in grey: its log map spreads its dynamic
// range ("DynRange 1", dB) over the 255 grey levels from its reject level
// up. The shipped displays spread 70 dB.
// The whitest grey a display draws.
constexpr int kWhiteGrey = 255;

struct GreyScale {
    double dbPerGrey = 70.0 / 255.0;
    double rejectDb = 20;
    double db(double grey) const { return rejectDb + grey * dbPerGrey; }
};

// The grey scale of the first display of `type` in the run's displays.xml.
GreyScale displayGreyScale(const wchar_t* type);

} // namespace lumbo_image
