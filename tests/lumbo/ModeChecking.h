#pragma once

#include "lumbo-image/session/CineReplay.h"
#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/session/TellingPass.h"
#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// Images the mode as lumbo-image does, once the SDK has started on the
// board (compound B held to plain B, imaged first), and gives its checks.
// A compound image is made of the newest frame of each of its angles: live,
// on a loaded machine, an angle's frames may all have been dropped and
// others be older than the rest. Its checks read the pictures made anew
// from every frame in the cine, in the order acquired, as lumbo-image
// --every makes them, whatever the display dropped while imaging. Colour
// whose pass cannot tell a thin vessel's flow from one 30 % faster or
// slower is read, as lumbo-image reads it, on the newest earlier pass of
// the cine that can.
// Use through ASSERT_NO_FATAL_FAILURE.
inline void imageAndCheck(const lumbo_image::ImagingMode& mode, const lumbo_image::RunTargets& run,
                          std::vector<lumbo_image::Check>& checks)
{
    // A sanitized build on a loaded machine may take long over an image.
    constexpr std::chrono::seconds kPatience(120);
    const lumbo_image::BReference b = mode.layout == lumbo_image::Layout::Compound
                                          ? lumbo_image::bReference(run, kPatience)
                                          : lumbo_image::BReference{};
    lumbo_image::ModeSession session(mode, run, kPatience);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(session.nextImage()) << i;
    if (mode.layout == lumbo_image::Layout::Compound) {
        // Two whole cycles of the angles, each picture with every angle in.
        const int pictures = 2 * std::max(lumboGetParam("BXIQ Num Angles"), 1);
        lumbo_image::CineReplay cine(mode, session);
        ASSERT_TRUE(cine.acquire(pictures, error)) << error;
        ASSERT_EQ(cine.replay(pictures, [](int) { return true; }), pictures);
    } else {
        ASSERT_TRUE(session.wholeSweep(std::chrono::seconds(600)));
        session.stop();
    }
    checks = lumbo_image::checkMode(mode, session.inputs(b));
    if (mode.layout == lumbo_image::Layout::ColourOverB && lumbo_image::boundToPass(checks) && session.drawOnePass()) {
        checks = lumbo_image::checkMode(mode, session.inputs(b));
        if (lumbo_image::boundToPass(checks))
            lumbo_image::readTellingPass(mode, session, checks);
    }
    ASSERT_FALSE(checks.empty());
}
