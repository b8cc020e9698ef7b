/*
 * Looks a mode up in kModes by its lower-cased name; an unknown or empty name gives null, which
 * callers must test for.
 */
#include "lumbo-image/session/Modes.h"

#include <cctype>

namespace lumbo_image {

const ImagingMode* findMode(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ImagingMode& mode : kModes)
        if (name == mode.name || (name == "color" && std::string(mode.name) == "colour"))
            return &mode;
    return nullptr;
}

} // namespace lumbo_image
