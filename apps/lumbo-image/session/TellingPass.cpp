/*
 * Looks back through the cine for a pass whose checks do not depend on which pass was drawn, when
 * the one shown cannot tell. readTellingPass redraws earlier frames one at a time and checks each
 * anew, so the session must be stopped with a pass already drawn.
 */
#include "lumbo-image/session/TellingPass.h"

#include "lumbo-image/checks/ModeChecks.h"

#include <algorithm>
#include <utility>

namespace lumbo_image {

// A failed check outweighs a bound one: the answer is then false.
bool boundToPass(const std::vector<Check>& checks)
{
    const bool failed = std::any_of(checks.begin(), checks.end(), [](const Check& c) { return !c.passed; });
    return !failed && std::any_of(checks.begin(), checks.end(), [](const Check& c) { return c.passBound; });
}

bool tellsOfItsPass(const std::vector<Check>& checks)
{
    return std::none_of(checks.begin(), checks.end(), [](const Check& c) { return c.passBound; });
}

std::string readTellingPass(const ImagingMode& mode, ModeSession& session, std::vector<Check>& checks)
{
    const int first = session.passFrame();
    int tried = 0;
    for (int frame = first - 1; frame >= 0 && tried < kEarlierPasses; --frame) {
        if (!session.drawPass(frame))
            break;
        ++tried;
        std::vector<Check> again = checkMode(mode, session.inputs());
        // Only passBound counts here, so a pass with a failed check is taken too, and its failure
        // replaces the earlier result.
        if (tellsOfItsPass(again)) {
            checks = std::move(again);
            return format("The colour of the cine's frame %d could not tell a thin vessel's flow from one 30 %% "
                          "faster or slower; read on frame %d, %s before it, whose blood tells.",
                          first, frame, counted(tried, "pass", "passes").c_str());
        }
    }
    // Puts the first pass back in the picture, to match `checks`, which is left as it came.
    if (first >= 0)
        session.drawPass(first);
    return format("The colour of the cine's frame %d could not tell a thin vessel's flow from one 30 %% faster or "
                  "slower, nor could the %s before it.",
                  first, counted(tried, "pass", "passes").c_str());
}

} // namespace lumbo_image
