// Every mode of the shipped configuration on the default board and phantom,
// through the plain exports as lumbo-image runs it, held to the same checks.
#include "ModeChecking.h"
#include "ShippedDefaults.h"
#include "ThreadCount.h"
#include "WaitFor.h"

#include "lumbo-image/checks/ModeChecks.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo-image/session/ModeRun.h"
#include "lumbo-image/session/Modes.h"
#include "lumbo-image/session/TimeStrip.h"
#include "lumbo/lumbo.h"
#include "simulators/PciSimulatedPhantom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumbo_image::ImagingMode;

// The modes the shipped configuration shows on the linear probe.
std::vector<std::string> shownModes()
{
    std::vector<std::string> names;
    for (const ImagingMode& mode : lumbo_image::kModes)
        if (mode.byDefault)
            names.push_back(mode.name);
    return names;
}

// Every frame the collector hands on, in order: where it lies and its
// hardware counter.
struct Delivered {
    struct Frame {
        const char* data;
        unsigned counter;
    };
    std::mutex mutex;
    std::vector<Frame> frames;

    static void onFrame(void* user, void* data, int, unsigned tag)
    {
        auto* delivered = static_cast<Delivered*>(user);
        std::lock_guard lock(delivered->mutex);
        delivered->frames.push_back({static_cast<const char*>(data), tag & 0xFFFF});
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

// The pictures a display callback was told of.
struct Images {
    std::atomic<int> count{0};
    static void onImage(void* user, int, int) { ++static_cast<Images*>(user)->count; }
};

class ImagingModesTest : public ::testing::Test {
protected:
    void TearDown() override { lumboShutdown(); }

    // The SDK on the shipped configuration with the linear probe selected.
    void start()
    {
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboGetProbeID(0), 1);
        ASSERT_EQ(lumboActivateProbeConnector(0), 1);
        ASSERT_EQ(lumboSelectProbe(1), 1);
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    // The raw-data callback's record outlives the test body: a failed check
    // leaves imaging running until the shut-down in TearDown.
    Delivered delivered;
    // Likewise the display callbacks' counts.
    Images b, m;
};

class EachModeTest : public ImagingModesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EachModeTest, ShowsWhatThePhantomHolds)
{
    const ImagingMode* mode = lumbo_image::findMode(GetParam());
    ASSERT_NE(mode, nullptr);
    start();
    const simulators::PciSimulatedPhantom phantom = defaults.board->phantom();
    const lumbo_image::RunTargets run{&phantom, lumboGetParam("b-depth"), false};
    std::vector<lumbo_image::Check> checks;
    ASSERT_NO_FATAL_FAILURE(imageAndCheck(*mode, run, checks));
    for (const lumbo_image::Check& check : checks) {
        EXPECT_TRUE(check.passed) << check.text;
        EXPECT_TRUE(check.applied) << check.text;
    }
    if (GetParam() != "pw")
        return;
    // The spectrum in grey, not a white slab on black: the shipped grey map
    // spreads the lit strip over many levels and leaves little at white.
    const lumbo_image::GreyImage strip = lumbo_image::greyOf(lumbo_image::grabStrip(1).image);
    std::set<unsigned char> levels;
    std::size_t lit = 0, white = 0;
    for (unsigned char v : strip.pixels) {
        if (v == 0)
            continue;
        ++lit;
        white += v == 255;
        levels.insert(v);
    }
    ASSERT_GT(lit, strip.pixels.size() / 20);
    EXPECT_GE(levels.size(), 64u);
    EXPECT_LE(white, lit / 20);
}

INSTANTIATE_TEST_SUITE_P(ShippedModes, EachModeTest, ::testing::ValuesIn(shownModes()),
                         [](const auto& info) { return info.param; });

TEST_F(ImagingModesTest, ModesKnowTheirNamesAndRefuseOthers)
{
    for (const ImagingMode& mode : lumbo_image::kModes)
        EXPECT_EQ(lumbo_image::findMode(mode.name), &mode);
    EXPECT_EQ(lumbo_image::findMode("color"), lumbo_image::findMode("colour"));
    EXPECT_EQ(lumbo_image::findMode("B mode"), nullptr);
    EXPECT_EQ(lumbo_image::findMode(""), nullptr);
}

// The cine blocks of the current mode, by where they start.
std::vector<const char*> blockStarts()
{
    std::vector<const char*> starts;
    for (int block = 0; lumboGetCineStart(block); ++block)
        starts.push_back(static_cast<const char*>(lumboGetCineStart(block)));
    return starts;
}

int blockOf(const std::vector<const char*>& starts, const char* frame)
{
    int found = -1;
    for (std::size_t b = 0; b < starts.size(); ++b)
        if (starts[b] <= frame && (found < 0 || starts[static_cast<std::size_t>(found)] < starts[b]))
            found = static_cast<int>(b);
    return found;
}

bool waitForFrames(Delivered& delivered, std::size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (delivered.count() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return delivered.count() >= count;
}

TEST_F(ImagingModesTest, ModeChangesWhileImagingDeliverOnlyTheNewModesFrames)
{
    const std::size_t threadsBefore = lumbo_test::threadCountBefore();

    start();
    lumboSetRawDataCallback(Delivered::onFrame, &delivered);
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitForFrames(delivered, 5));
    for (const int mode : {2, 3, 1, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(lumboInitMode(mode), 1);
        ASSERT_EQ(lumboIsImaging(), 1) << "restarted";
        const std::size_t changed = delivered.count();
        const std::vector<const char*> starts = blockStarts();
        ASSERT_TRUE(waitForFrames(delivered, changed + 20));
        lumboStopImage();
        {
            std::lock_guard lock(delivered.mutex);
            // From the change on, each block's frames come one after the
            // other from where the new run stood: a frame of the old mode
            // would lie outside the new blocks or break the count. A busy
            // machine may let the acquisition memory lap the collector; the
            // frames it skips then are the ones the SDK counts as lost.
            std::map<int, unsigned> last;
            std::map<int, long> skipped;
            for (std::size_t i = changed; i < delivered.frames.size(); ++i) {
                const auto& frame = delivered.frames[i];
                const int block = blockOf(starts, frame.data);
                ASSERT_GE(block, 0) << "frame " << i << " outside the mode's blocks";
                if (last.count(block)) {
                    const unsigned gap = (frame.counter - last[block] - 1) & 0xFFFF;
                    EXPECT_LE(gap, 0x8000u) << "block " << block << ", frame " << i << " comes before the last";
                    skipped[block] += gap;
                } else {
                    const auto lost = static_cast<std::size_t>(std::max(0L, lumboGetLostFrames(block)));
                    EXPECT_LE(frame.counter, changed + 20 + lost)
                        << "block " << block << " starts where the run began";
                }
                last[block] = frame.counter;
            }
            for (const auto& [block, count] : skipped)
                EXPECT_LE(count, lumboGetLostFrames(block)) << "block " << block << " skipped frames never counted lost";
        }
        ASSERT_EQ(lumboRunImage(), 1);
    }
    lumboStopImage();
    lumboShutdown();
    // A thread an earlier test joined may still have been listed before.
    EXPECT_LE(lumbo_test::threadCountSettled(threadsBefore), threadsBefore);
}

// A display keeps its callback from one mode to the next: M after B counts
// its strip's images alone, never B's display with them, so that its rate
// stays at the sequencer's or under it (a loaded machine draws fewer).
TEST_F(ImagingModesTest, AModeCountsItsOwnDisplaysImagesOnly)
{
    start();
    std::string error;
    {
        lumbo_image::ModeSession b(*lumbo_image::findMode("b"));
        ASSERT_TRUE(b.start(error)) << error;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(b.nextImage()) << i;
    }
    lumbo_image::ModeSession m(*lumbo_image::findMode("m"));
    ASSERT_TRUE(m.start(error)) << error;
    while (m.images() < 30)
        ASSERT_TRUE(m.nextImage()) << m.images();
    const double rate = m.imagesPerSecond();
    const double sequencer = lumboGetFrameRate();
    m.stop();
    EXPECT_GT(rate, 0);
    // Counting B's images too doubles it; a display catching up after a
    // stall on a busy machine draws a few frames late, well short of that.
    EXPECT_LE(rate, 1.5 * sequencer) << "the sequencer's " << sequencer << " frames/s";
}

// A strip is read at the end of a sweep counted from the run's first
// column, however late its reader comes: it then holds the same stretch of
// the board's flow on a busy machine, which comes to it later, as on an
// idle one. A reader coming a second late ends where one coming at once
// does, not a second of columns further.
TEST_F(ImagingModesTest, AStripIsReadAtTheEndOfASweepOfTheRun)
{
    start();
    lumbo_image::ModeSession pw(*lumbo_image::findMode("pw"));
    std::string error;
    ASSERT_TRUE(pw.start(error)) << error;
    const lumbo_image::Sweep strip(1);
    ASSERT_GT(strip.width(), 0);
    const auto sweepEnd = [&] {
        EXPECT_TRUE(pw.wholeSweep(std::chrono::seconds(600), true));
        return lumboGetLinePosition(1);
    };
    const int atOnce = sweepEnd();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int late = sweepEnd();
    pw.stop();
    const int apart = (late - atOnce + strip.width()) % strip.width();
    // A second is 200 columns at the shipped 5 ms a column; the display
    // draws a frame's few columns at once, and later on a busy machine.
    EXPECT_LE(std::min(apart, strip.width() - apart), 40) << atOnce << " then " << late;
}

// A configuration that lacks a mode's own display.
TEST_F(ImagingModesTest, AModeWithoutItsDisplayIsNotSetUp)
{
    const auto path = defaults.folder.path() / "config" / "displays.xml";
    std::stringstream shipped;
    shipped << std::ifstream(path).rdbuf();
    std::string text = shipped.str();
    const std::size_t from = text.find("<display id=\"m\"");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = text.find("</display>", from) + std::string("</display>").size();
    text.erase(from, to - from);
    std::ofstream(path) << text;

    start();
    ASSERT_EQ(lumboInitMode(0), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 96, 72), 1);
    ASSERT_EQ(lumboRunImage(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lumboInitMode(1), 0) << "M without an M display";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("needs a display of the kind \"M\""), std::string::npos) << said;
    // B goes on: no B display shows the M data.
    EXPECT_EQ(lumboGetCurrentMode(), 0);
    EXPECT_EQ(lumboIsImaging(), 1);
    int width = 0, height = 0;
    EXPECT_EQ(lumboGetDisplayDimensions(1, &width, &height), 0) << "no second display";
    ASSERT_EQ(lumboGetDisplayDimensions(0, &width, &height), 1);
    EXPECT_EQ(width * 1000 + height, 96072);
}

// Compound mode shows its picture on display 0 alone, which takes the B
// data: a display 1 beside it, B's, would never be given a frame.
TEST_F(ImagingModesTest, CompoundHasNoSecondDisplay)
{
    start();
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COMPOUND), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 96, 72), 1);
    lumboSetDisplayCallback(0, Images::onImage, &b);
    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_TRUE(waitFor(b.count, 2)) << "compound pictures come to display 0";

    int width = 0, height = 0;
    std::vector<unsigned char> grey(96 * 72);
    void* buffer = grey.data();
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"lumboGetDisplayDimensions", [&] { return lumboGetDisplayDimensions(1, &width, &height); }},
        {"lumboSetDisplayDimensions", [] { return lumboSetDisplayDimensions(1, 64, 48); }},
        {"lumboSetDisplayCallback", [&] {
             lumboSetDisplayCallback(1, Images::onImage, &m);
             return 0;
         }},
        {"lumboGetBwImage", [&] { return lumboGetBwImage(1, &buffer, 0); }},
    };
    // The error stream writes a line said again only once: a line of this
    // test's own comes first, whatever an earlier test said last.
    EXPECT_EQ(lumboSetDisplayDimensions(0, 0, 72), 0);
    for (const auto& [name, call] : calls) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(call(), 0) << name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string(name) + ": display 1 does not exist"), std::string::npos)
            << name << ": " << said;
    }
    EXPECT_EQ(lumboGetDisplayDroppedFrames(1), -1);
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1) << "display 0 is the compound picture";
}

// A display keeps its size across a change of mode only where the new mode
// makes it from the same description: colour's display 0 is B's, compound's
// is another, and B's after compound is new again.
TEST_F(ImagingModesTest, DisplayZeroKeepsItsSizeWhereItIsMadeAgain)
{
    start();
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 96, 72), 1);
    const auto size = [] {
        int width = 0, height = 0;
        lumboGetDisplayDimensions(0, &width, &height);
        return width * 1000 + height;
    };
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COLOR), 1);
    EXPECT_EQ(size(), 96072) << "colour's display 0 is B's";
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_COMPOUND), 1);
    EXPECT_EQ(size(), 0) << "compound's display 0 is another";
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_B), 1);
    EXPECT_EQ(size(), 0) << "B's display after compound is new";
}

// A mode refused for any reason leaves the one before imaging as it was:
// its number, its displays' sizes and callbacks, its pictures.
TEST_F(ImagingModesTest, ARefusedModeChangesNothing)
{
    start();
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_M), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 96, 72), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(1, 64, 48), 1);
    lumboSetDisplayCallback(0, Images::onImage, &b);
    lumboSetDisplayCallback(1, Images::onImage, &m);
    ASSERT_EQ(lumboRunImage(), 1);

    struct Refused {
        int mode;
        const char* reason;
    };
    const Refused refused[] = {
        {LUMBO_MODE_TRIPLEX, "needs a display of the kind \"Spectrum\""},
        {LUMBO_MODE_DUAL_B, "acquires 2 B images, 1 shown"},
        {LUMBO_MODE_COLOR_SPLIT, "shows 2 pictures side by side"},
        {LUMBO_MODE_4D, "has neither"},
        {LUMBO_MODE_ELASTOGRAPHY, "which the SDK has not"},
        {LUMBO_MODE_GPS_VOLUME, "which the SDK has not"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.mode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(lumboInitMode(r.mode), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        EXPECT_EQ(lumboGetCurrentMode(), LUMBO_MODE_M);
        EXPECT_EQ(lumboIsImaging(), 1);
        for (const auto& [display, size] : {std::pair{0, 96072}, std::pair{1, 64048}}) {
            int width = 0, height = 0;
            ASSERT_EQ(lumboGetDisplayDimensions(display, &width, &height), 1);
            EXPECT_EQ(width * 1000 + height, size) << "display " << display;
        }
        EXPECT_GE(lumboGetLinePosition(1), 0) << "display 1 is still the M display";
        const int bSeen = b.count, mSeen = m.count;
        EXPECT_TRUE(waitFor(b.count, bSeen + 2)) << "B pictures keep coming to their callback";
        EXPECT_TRUE(waitFor(m.count, mSeen + 2)) << "M pictures keep coming to their callback";
    }
}

} // namespace
