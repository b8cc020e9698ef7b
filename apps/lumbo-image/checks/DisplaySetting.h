// A display's setting as the configuration the run images with gives it:
// the displays' file of its settings folder, which the SDK reads its
// displays from.
#pragma once

namespace lumbo_image {

// The integer variable `id` of the first display of `type` ("B",
// "Spectrum", ...) in the run's displays.xml; `fallback` where the file or
// the display does not give it.
int displaySetting(const wchar_t* type, const wchar_t* id, int fallback);

} // namespace lumbo_image
