// A check of what a mode shows against the phantom the board images: passed
// or not, the text that says what was measured, and whether its target lay
// in the picture at all.
#pragma once

#include <string>

namespace lumbo_image {

struct Check {
    bool passed = false;
    std::string text;
    // False for a check whose target the picture does not hold: it passes.
    bool applied = true;
};

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...);

Check notChecked(const std::string& what, const std::string& why);

} // namespace lumbo_image
