/*
 * Drives the logo's motion with a counter that moves when a test says so, so the expected angles
 * are exact instead of depending on real time. The fixture installs that counter and starts the
 * logo's clock. Then tick() advances the time, hands Animate() a pointer state and returns whether
 * anything changed. The last test skips clock and pointer and calls LogoScene::Turn() directly.
 */
#include "widgets/LogoWnd.h"

#include "platform/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The performance counter as a test clock.
std::int64_t testTicks = 0;
std::int64_t testCounter()
{
    return testTicks;
}

class LogoMotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source must be in place before StartClock(), as the first tick's interval is
        // measured from this value.
        testTicks = 1000000;
        platform::SetPerformanceCounterSource(&testCounter);
        logo.StartClock();
    }
    void TearDown() override { platform::SetPerformanceCounterSource(nullptr); }

    // Multiplied before the division, so that short steps are not lost: at a frequency of 1000000,
    // 20 ms adds 20000.
    static void advance(int milliseconds) { testTicks += platform::PerformanceFrequency() * milliseconds / 1000; }
    bool tick(bool down, CPoint cursor, bool over = true, int milliseconds = 20)
    {
        advance(milliseconds);
        return logo.Animate(LogoPointer{down, cursor, over}, kClient);
    }

    static constexpr CSize kClient{200, 100};
    LogoWnd logo;
};

} // namespace

TEST_F(LogoMotion, LeftAloneTurnsOneDegreePer20MillisecondsAboutY)
{
    EXPECT_TRUE(tick(false, CPoint(0, 0)));
    EXPECT_NEAR(logo.scene().yaw, 1.0f, 1e-4);
    EXPECT_TRUE(tick(false, CPoint(0, 0), true, 40));
    EXPECT_NEAR(logo.scene().yaw, 3.0f, 1e-4);
    EXPECT_EQ(logo.scene().pitch, 0.0f);
    // Around the full turn the yaw comes back into [0, 360).
    for (int i = 0; i < 360; ++i)
        tick(false, CPoint(0, 0));
    EXPECT_GE(logo.scene().yaw, 0.0f);
    EXPECT_LT(logo.scene().yaw, 360.0f);
    EXPECT_NEAR(logo.scene().yaw, 3.0f, 1e-2);
}

TEST_F(LogoMotion, DraggingUpTheWholeHeightStopsThePitchAtMinus45)
{
    tick(true, CPoint(50, 90));
    // 100 pixels up on a client 100 high, ending above its top edge.
    tick(true, CPoint(50, -10));
    EXPECT_EQ(logo.scene().pitch, -45.0f);
    EXPECT_EQ(logo.scene().pitchSpeed, 0.0f);
    // Released without moving since the last tick: still.
    tick(false, CPoint(50, -10));
    EXPECT_EQ(logo.scene().pitchSpeed, 0.0f);
    EXPECT_EQ(logo.scene().yawSpeed, 0.0f);
    // The ball's lag settles, then nothing moves and nothing is painted.
    int ticks = 0;
    // The limit of 100 makes a lag that never settles fail the test instead of hanging it.
    while (tick(false, CPoint(50, -10)) && ticks < 100)
        ++ticks;
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(logo.scene().pitchLag, 0.0f);
    EXPECT_EQ(logo.scene().yawLag, 0.0f);
    const float pitch = logo.scene().pitch;
    EXPECT_FALSE(tick(false, CPoint(50, -10), true, 500));
    EXPECT_EQ(logo.scene().pitch, pitch);
}

TEST_F(LogoMotion, ReleaseKeepsTheSpeedOfTheLastMovement)
{
    tick(true, CPoint(10, 50));
    tick(true, CPoint(30, 50));
    const float yaw = logo.scene().yaw;
    // 20 pixels of 200 in 20 ms: 9 degrees per 20 ms.
    tick(false, CPoint(50, 50));
    EXPECT_NEAR(logo.scene().yawSpeed, 9.0f, 1e-4);
    EXPECT_NEAR(logo.scene().yaw, yaw + 9.0f, 1e-3);
    // A tiny movement over a long time is below 0.01 and stops the scene.
    tick(true, CPoint(50, 50));
    // The full width is 90 degrees, so one pixel of 200 is 0.45 degrees. Over 1000 ms that is
    // 0.009 per 20 ms.
    tick(false, CPoint(51, 50), true, 1000);
    EXPECT_EQ(logo.scene().yawSpeed, 0.0f);
}

TEST_F(LogoMotion, DragStartedOverAnotherWindowIsIgnored)
{
    tick(true, CPoint(50, 90), false);
    tick(true, CPoint(50, -10), false);
    EXPECT_EQ(logo.scene().pitch, 0.0f);
    // The button was already down: moving over the window starts nothing.
    tick(true, CPoint(50, 90), true);
    tick(true, CPoint(50, -10), true);
    EXPECT_EQ(logo.scene().pitch, 0.0f);
    // The ignored drag does not hold up the idle turn: four ticks, four degrees.
    EXPECT_NEAR(logo.scene().yaw, 4.0f, 1e-3);
}

TEST(LogoScene, TurnsAndTrailsTheBall)
{
    struct Case {
        float dp, dy;
        float pitch, yaw, pitchLag, yawLag;
        bool changed;
    };
    // The lags fit -x * (0.5 - 0.005 * |x|) for the requested step x: 10 gives -4.5, 50 gives
    // -12.5 although the pitch stops at 45, and 100 gives 0. Steps of 0.005 are dropped, 0.02
    // still counts.
    const Case cases[] = {
        {0.005f, -0.005f, 0, 0, 0, 0, false},
        {10, 20, 10, 20, -4.5f, -8.0f, true},
        {50, -30, 45, 330, -12.5f, 10.5f, true},
        {-100, 0, -45, 0, 0, 0, true},
        {0, 0.02f, 0, 0.02f, 0, 0, true},
    };
    for (const Case& c : cases) {
        LogoScene scene;
        // Not zero, so that the stop at 45 degrees visibly clears it.
        scene.pitchSpeed = 3;
        EXPECT_EQ(scene.Turn(c.dp, c.dy), c.changed);
        EXPECT_NEAR(scene.pitch, c.pitch, 1e-4);
        EXPECT_NEAR(scene.yaw, c.yaw, 1e-4);
        EXPECT_NEAR(scene.pitchLag, c.pitchLag, 1e-4);
        EXPECT_NEAR(scene.yawLag, c.yawLag, 1e-4);
        EXPECT_EQ(scene.pitchSpeed, std::fabs(c.pitch) == 45 ? 0.0f : 3.0f);
    }
}
