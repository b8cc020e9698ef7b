// The imaging modes lumbo-image can show: their names on the command line,
// their numbers for lumboInitMode, and how their displays make one picture.
#pragma once

#include <array>
#include <string>

namespace lumbo_image {

// How a mode's displays make the saved picture.
enum class Layout {
    Grey,        // display 0 alone, grey
    ColourOverB, // display 0's colour merged over its B image
    StripBesideB, // display 0's B image, the time strip of display 1 beside it
    Compound,    // display 0, a compound image
};

struct ImagingMode {
    const char* name;
    int number;
    const char* title;
    Layout layout;
    // Run when no mode is named.
    bool byDefault;
};

inline constexpr std::array kModes = {
    ImagingMode{"b", 0, "B", Layout::Grey, true},
    ImagingMode{"m", 1, "M", Layout::StripBesideB, true},
    ImagingMode{"colour", 2, "colour Doppler", Layout::ColourOverB, true},
    ImagingMode{"pw", 3, "pulsed-wave Doppler", Layout::StripBesideB, true},
    ImagingMode{"compound", 8, "compound B", Layout::Compound, true},
    ImagingMode{"cw", 11, "continuous-wave Doppler", Layout::StripBesideB, false},
};

// The mode of the name, in any case; "color" is "colour".
const ImagingMode* findMode(std::string name);

// The display whose images the mode is about: its strip when it has one.
inline int mainDisplay(const ImagingMode& mode)
{
    return mode.layout == Layout::StripBesideB ? 1 : 0;
}

} // namespace lumbo_image
