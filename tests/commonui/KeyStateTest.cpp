#include "commonui/utilsOrvena.h"

#include "VirtualDisplay.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned char kNumLock = 0x90;

// What the X server's own tool says.
std::optional<bool> numLockOn(const VirtualDisplay& display)
{
    const std::string report = outputOf("xset -display " + display.name() + " q 2>/dev/null");
    const std::size_t label = report.find("Num Lock:");
    if (label == std::string::npos)
        return std::nullopt;
    const std::size_t value = report.find_first_not_of(' ', label + 9);
    return report.compare(value, 2, "on") == 0;
}

} // namespace

TEST(KeyState, TogglesNumLockOnlyWhenItDiffers)
{
    VirtualDisplay display;
    if (!display.ready())
        GTEST_SKIP() << "Xvfb and xset are needed";
    ASSERT_EQ(numLockOn(display), false);

    utilsOrvena::SetKeyState(kNumLock, 1);
    EXPECT_EQ(numLockOn(display), true);
    // Already on: a press would turn it off again.
    utilsOrvena::SetKeyState(kNumLock, 5);
    EXPECT_EQ(numLockOn(display), true);
    utilsOrvena::SetKeyState(kNumLock, 0);
    EXPECT_EQ(numLockOn(display), false);
    utilsOrvena::SetKeyState(kNumLock, 0);
    EXPECT_EQ(numLockOn(display), false);
}

TEST(KeyState, WithoutDisplayNothingHappens)
{
    const char* old = std::getenv("DISPLAY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("DISPLAY");
    utilsOrvena::SetKeyState(kNumLock, 1);
    utilsOrvena::SetKeyState(0x41, 1);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}
