/*
 * Moves a real X pointer with xdotool on a virtual 1024 by 768 display and checks where it stops:
 * with a clip rectangle set, after the clip is cleared, and with clipping switched off by the
 * global flag. The steps share one pointer, so each expected position builds on the one before.
 */
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorClip.h"

#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Frees the pointer before the display goes, whatever the test left.
struct ClipRelease {
    ~ClipRelease() { platform::gui::clipCursor(nullptr); }
};

POINT pointerAt()
{
    std::istringstream report(outputOf("xdotool getmouselocation --shell 2>/dev/null"));
    // Stays at (-1, -1) when xdotool reports nothing, so a failed query can't pass for a position.
    POINT at{-1, -1};
    std::string line;
    while (std::getline(report, line)) {
        if (line.rfind("X=", 0) == 0)
            at.x = std::stoi(line.substr(2));
        else if (line.rfind("Y=", 0) == 0)
            at.y = std::stoi(line.substr(2));
    }
    return at;
}

void run(const std::string& command)
{
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

} // namespace

TEST(CursorClipOnDisplay, PointerIsHeldInsideTheRectangle)
{
    VirtualDisplay display;
    if (!display.ready())
        GTEST_SKIP() << "Xvfb could not start";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is needed";
    // Declared after the display, so it is destroyed first.
    const ClipRelease release;
    EXPECT_EQ(platform::gui::primaryScreenSize(), CSize(1024, 768));

    MouseCapture::Initialize(CRect(0, 0, 1024, 768), eInputMouse);
    utilsOrvena::CursorClippingDisabled = false;
    run("xdotool mousemove 150 150");
    const RECT rect{100, 100, 300, 200};
    ASSERT_TRUE(MouseCapture::ClipCursor(&rect));
    run("xdotool mousemove_relative -- 500 500");
    POINT at = pointerAt();
    // Right and bottom are exclusive: 150 + 500 is held at 300 - 1 and 200 - 1.
    EXPECT_EQ(at.x, 299);
    EXPECT_EQ(at.y, 199);
    run("xdotool mousemove_relative -- -900 0");
    run("xdotool mousemove_relative -- 0 -900");
    at = pointerAt();
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 100);

    // Released, the pointer moves freely again.
    MouseCapture::ClipCursor(nullptr);
    run("xdotool mousemove_relative -- -50 -50");
    at = pointerAt();
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 50);
    EXPECT_EQ(CRect(*platform::gui::cursorClip()), CRect(0, 0, 1024, 768));

    utilsOrvena::CursorClippingDisabled = true;
    MouseCapture::ClipCursor(&rect);
    run("xdotool mousemove_relative -- 500 500");
    // With the flag set the rectangle has no effect: 50 + 500.
    EXPECT_EQ(pointerAt().x, 550);
    utilsOrvena::CursorClippingDisabled = false;
}
