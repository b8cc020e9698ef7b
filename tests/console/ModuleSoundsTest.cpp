/*
 * Checks the console's click sounds against an in-memory wave output, and a guard that switches
 * the current resource module. The fixture puts its sink in as the output for each test; the sink
 * holds playback back until a test advances it, so the bytes played tell whether a click was
 * started, dropped or silenced. The guard test needs no fixture and only nests two scopes.
 */
#include "ConsoleTestBench.h"

#include "console/ConsoleResourceState.h"
#include "console/ConsoleSounds.h"
#include "platform/SystemSounds.h"
#include "simulators/WaveOutMemorySink.h"

#include <gtest/gtest.h>

namespace {

class ModuleSoundsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setWaveOutBackend(&sink); }
    void TearDown() override
    {
        // The sound is stopped while the sink is still the backend, and the sink is only destroyed
        // after TearDown().
        platform::PlaySound(nullptr, 0);
        platform::setWaveOutBackend(nullptr);
    }
    int blocks() const { return sink.device() ? sink.device()->blocksWritten() : 0; }

    ConsoleTestBench bench;
    // Blocks play only as far as the test lets them.
    WaveOutMemorySink sink{false};
};

} // namespace

TEST_F(ModuleSoundsTest, TheFourClicksAreWaveResourcesOfTheConsoleModule)
{
    for (UINT id : {kConsoleReleaseClick, kConsolePressClick, kConsolePagePressClick, kConsolePageReleaseClick}) {
        SCOPED_TRACE(id);
        std::string wave;
        ASSERT_TRUE(platform::resources::loadData(GetConsoleModule(), L"WAVE", id, wave));
        EXPECT_EQ("RIFF", wave.substr(0, 4));
        EXPECT_TRUE(PlayConsoleResourceSound(GetConsoleModule(), id, 0));
        ASSERT_NE(nullptr, sink.device());
        sink.device()->playAll();
        // A plain wave file has 44 bytes of header before its samples, so everything after them
        // must have been played.
        EXPECT_EQ(wave.size() - 44, sink.device()->bytesPlayed());
    }
    EXPECT_FALSE(PlayConsoleResourceSound(GetConsoleModule(), 6013, 0));
}

TEST_F(ModuleSoundsTest, SilentTouchIsReadAtEveryClick)
{
    // A device replaced by a new click starts again from nothing played.
    PlayTouchSound(kConsolePressClick, 0);
    ASSERT_EQ(1, blocks());
    sink.device()->playAll();
    const std::size_t full = sink.device()->bytesPlayed();
    ASSERT_GT(full, 0u);

    bench.setProfile(L"Settings", L"SilentTouch", 1);
    EXPECT_FALSE(IsTouchSoundOn());
    PlayTouchSound(kConsoleReleaseClick, 0);
    // A started click would have replaced the device and reset this count to 0; the unchanged
    // value means none was started.
    EXPECT_EQ(full, sink.device()->bytesPlayed());

    bench.setProfile(L"Settings", L"SilentTouch", 0);
    EXPECT_TRUE(IsTouchSoundOn());
    PlayTouchSound(kConsoleReleaseClick, 0);
    EXPECT_EQ(0u, sink.device()->bytesPlayed());
    EXPECT_EQ(1, blocks());
}

TEST_F(ModuleSoundsTest, ASecondClickDoesNotCutTheFirstShort)
{
    PlayTouchSound(kConsolePressClick, 0);
    ASSERT_NE(nullptr, sink.device());
    sink.device()->advanceFrames(10); // still playing
    const std::size_t partly = sink.device()->bytesPlayed();
    ASSERT_GT(partly, 0u);
    PlayTouchSound(kConsoleReleaseClick, 0);
    // The second click is dropped, not queued: after playing out, the total is the size of the
    // press click alone.
    EXPECT_EQ(partly, sink.device()->bytesPlayed());
    sink.device()->playAll();
    std::string press;
    platform::resources::loadData(GetConsoleModule(), L"WAVE", kConsolePressClick, press);
    EXPECT_EQ(press.size() - 44, sink.device()->bytesPlayed());

    // Once it has ended the next click plays.
    PlayTouchSound(kConsoleReleaseClick, 0);
    EXPECT_EQ(0u, sink.device()->bytesPlayed());
}

TEST(ConsoleResourceGuard, AGuardPutsBackTheModuleItFound)
{
    const HINSTANCE other = platform::resources::registerModule(L"consoletest");
    const HINSTANCE host = platform::resources::currentModule();
    {
        console::CManageDllResourceState outer(other);
        EXPECT_EQ(other, platform::resources::currentModule());
        {
            // Without an argument the guard selects the console module; on the way out each guard
            // puts back what it found, first other, then host.
            console::CManageDllResourceState inner;
            EXPECT_EQ(GetConsoleModule(), platform::resources::currentModule());
        }
        EXPECT_EQ(other, platform::resources::currentModule());
    }
    EXPECT_EQ(host, platform::resources::currentModule());
}
