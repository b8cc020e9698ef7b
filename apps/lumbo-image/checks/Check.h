// A check of what a mode shows against the phantom the board images: passed
// or not, the text that says what was measured, and whether its target lay
// in the picture at all. The text is the verdict and the reading, as short
// as a line on the terminal allows; how they were reached (the figures a
// researcher may want to follow the check) goes with the mode's pictures.
#pragma once

#include <string>
#include <utility>

namespace lumbo_image {

struct Check {
    Check() = default;
    Check(bool passed, std::string text, bool applied = true, std::string workings = {})
        : passed(passed), text(std::move(text)), applied(applied), workings(std::move(workings))
    {
    }

    bool passed = false;
    std::string text;
    // False for a check whose target the picture does not hold: it passes.
    bool applied = true;
    // How the reading was made, written beside the mode's pictures.
    std::string workings;
    // Read only for what the pass drawn shows (the few scatterers a thin
    // vessel's beam meets in it), which cannot tell a right picture from a
    // wrong one: not checked, or failed only as past what any right picture
    // of the pass may show. A picture of another pass may tell.
    bool passBound = false;
};

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...);
// "1 picture", "2 pictures".
std::string counted(long count, const char* one, const char* many);

Check notChecked(const std::string& what, const std::string& why);

} // namespace lumbo_image
