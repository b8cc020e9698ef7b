/*
 * Runs complete imaging on the simulated board and counts the images that arrive through the
 * display and raw data callbacks. The counts are atomic because the SDK may call back from its own
 * threads while the test waits on them.
 */
#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Counts {
    std::atomic<int> display{0};
    std::atomic<int> raw{0};
};

// The user pointer comes back untyped, so both callbacks must be registered with the address of a
// Counts.
void onDisplay(void* user, int, int) { ++static_cast<Counts*>(user)->display; }
void onRaw(void* user, void*, int, unsigned) { ++static_cast<Counts*>(user)->raw; }

class ImagingLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lumboInit(0x2000000, defaults.firmware().c_str(), defaults.settings().c_str(), "", "", 3, 3, 0, 0,
                            64),
                  1);
    }
    void TearDown() override { lumboShutdown(); }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    // The callbacks' counts outlive the test body: the SDK calls them until
    // the shut-down in TearDown (a frozen display still shows its last frame).
    Counts counts;
};

TEST_F(ImagingLoopTest, RunningBeforeAModeStartsNothing)
{
    EXPECT_EQ(lumboRunImage(), 0);
    EXPECT_EQ(lumboIsImaging(), 0);
}

TEST_F(ImagingLoopTest, BModeImagesReachTheCallbacks)
{
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_EQ(lumboGetCurrentMode(), 0);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 640, 480), 1);
    lumboSetDisplayCallback(0, onDisplay, &counts);
    lumboSetRawDataCallback(onRaw, &counts);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_TRUE(waitFor(counts.raw, 30)) << counts.raw;
    EXPECT_TRUE(waitFor(counts.display, 30)) << counts.display;

    // The same mode again while imaging rebuilds and restarts: images keep coming.
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_EQ(lumboIsImaging(), 1);
    // The display's size and callback are set again after the mode was rebuilt, before new images
    // are awaited.
    ASSERT_EQ(lumboSetDisplayDimensions(0, 640, 480), 1);
    lumboSetDisplayCallback(0, onDisplay, &counts);
    // Images from before the restart are already counted, so only growth proves anything: from 40,
    // the wait is for 45.
    const int before = counts.display;
    EXPECT_TRUE(waitFor(counts.display, before + 5)) << counts.display;

    EXPECT_EQ(lumboStopImage(), 1);
    EXPECT_EQ(lumboIsImaging(), 0);
}

TEST_F(ImagingLoopTest, ShutDownWhileImagingStopsEverything)
{
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    lumboSetRawDataCallback(onRaw, &counts);
    ASSERT_EQ(lumboRunImage(), 1);
    // Three images first make sure that the shut-down meets a loop in full swing.
    ASSERT_TRUE(waitFor(counts.raw, 3));
    // TearDown shuts down once more, so a repeated shut-down has to be harmless.
    lumboShutdown();
    EXPECT_EQ(lumboIsImaging(), 0);
    EXPECT_EQ(lumboIsConnected(), 0);
    EXPECT_EQ(lumbo::LumboState::Get().sequencer, nullptr);
}

} // namespace
