#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "lumbo/lumbo.h"
#include "sysutil/kvzLoggerClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a display callback saw, and an SDK call made from inside it.
struct Seen {
    std::atomic<int> images{0};
    std::atomic<int> depthRead{-2};
};

void countImage(void* user, int, int)
{
    auto* seen = static_cast<Seen*>(user);
    seen->depthRead = lumboGetParam("b-depth");
    ++seen->images;
}

TEST(OutsideProgramTest, AStartUpWithoutItsConfigurationSaysWhyOnTheErrorStream)
{
    lumbo_test::ShippedDefaults defaults;
    // No logger of the program's own: the SDK's lines reach the error stream.
    kvzLoggerClass::terminate();
    const std::string missing = defaults.settings() + "nowhere/";
    testing::internal::CaptureStderr();
    EXPECT_EQ(lumboInit(0x100000, defaults.firmware().c_str(), missing.c_str(), "", "", 3, 3, 0, 0, 64), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("does not hold the configuration"), std::string::npos) << said;
    EXPECT_EQ(lumboIsConnected(), 0) << "nothing started";
    EXPECT_EQ(lumboGetNumParams(), 0);

    // The folder without its trailing separator is the same folder.
    std::string bare = defaults.settings();
    bare.pop_back();
    EXPECT_EQ(lumboInit(0x100000, defaults.firmware().c_str(), bare.c_str(), "", "", 3, 3, 0, 0, 64), 1);
    EXPECT_GT(lumboGetNumParams(), 0);
    EXPECT_EQ(lumboSelectProbe(1), 1);
    EXPECT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    lumboShutdown();
}

// One start-up for the rules a program meets while it images: wrong input
// refused, sizes and callbacks kept across a change of mode, no callback
// once a stop has returned, SDK calls from a callback.
TEST(OutsideProgramTest, ImagingRefusesWrongInputAndKeepsWhatTheProgramGave)
{
    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);

    struct Size {
        int width, height;
    };
    for (const Size size : {Size{0, 0}, Size{-5, 10}, Size{10, -5}, Size{100000, 100000},
                            Size{LUMBO_MAX_DISPLAY_SIDE + 1, 10}})
        EXPECT_EQ(lumboSetDisplayDimensions(0, size.width, size.height), 0) << size.width << " x " << size.height;
    EXPECT_EQ(lumboSetDisplayDimensions(7, 100, 100), 0) << "no such display";
    ASSERT_EQ(lumboSetDisplayDimensions(0, 96, 72), 1);
    int width = 0, height = 0;
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    EXPECT_EQ(width * 1000 + height, 96072) << "a refused size changed nothing";

    std::vector<unsigned char> grey(96 * 72, 0xAB);
    void* buffer = grey.data();
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 0) << "no image before the first frame";
    EXPECT_EQ(grey.front(), 0xAB);

    Seen seen;
    lumboSetDisplayCallback(0, countImage, &seen);
    // Another mode: display 0 is made again from its description.
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COLOR), 1);
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    EXPECT_EQ(width * 1000 + height, 96072) << "the size survives the change of mode";
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(seen.images, 2)) << "the callback survives the change of mode";
    EXPECT_EQ(seen.depthRead, lumboGetParam("b-depth")) << "a reading call from the callback";

    void* none = nullptr;
    EXPECT_EQ(lumboGetBwImage(0, &none, 0), 0);
    EXPECT_EQ(lumboGetBwImage(0, nullptr, 0), 0);
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);

    // Each stop: no callback once it has returned.
    for (int stop = 0; stop < 5; ++stop) {
        const int before = seen.images;
        ASSERT_EQ(lumboRunImage(), 1);
        ASSERT_TRUE(waitFor(seen.images, before + 1));
        ASSERT_EQ(lumboStopImage(), 1);
        const int stopped = seen.images;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(seen.images, stopped) << "stop " << stop;
    }

    ASSERT_GT(lumboGetFrameCount(0), 0);
    EXPECT_EQ(lumboClearCine(), 1);
    EXPECT_EQ(lumboGetFrameCount(0), 0) << "the cine is empty";
    EXPECT_EQ(lumboGetFrameAddress(0, 0), nullptr);

    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(seen.images, seen.images + 1));
    // A start-up refused for its folder leaves the session as it was.
    const int depth = lumboGetParam("b-depth");
    const std::string missing = defaults.settings() + "nowhere/";
    EXPECT_EQ(lumboInit(0x100000, defaults.firmware().c_str(), missing.c_str(), "", "", 3, 3, 0, 0, 64), 0);
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), depth);
    EXPECT_TRUE(waitFor(seen.images, seen.images + 2)) << "imaging goes on";
    lumboShutdown();
    const int shut = seen.images;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(seen.images, shut) << "no callback after the shut-down";
}

} // namespace
