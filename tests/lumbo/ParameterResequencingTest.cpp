#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/Displays.h"
#include "lumbo/ExportGuard.h"
#include "lumbo/LumboState.h"
#include "lumbo/ParamChanges.h"
#include "lumbo/lumbo.h"
#include "seqbuild/Sequencer.h"
#include "sysutil/DataBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using simulators::PciTraceEntry;

std::vector<int> parameterResequencingTestImageRect()
{
    LumboRect r{-1, -1, -1, -1};
    EXPECT_EQ(lumboGetParamR("b-image rect", &r), 1);
    return {r.left, r.top, r.right, r.bottom};
}

// The pictures a display callback was told of.
struct Pictures {
    std::atomic<int> count{0};
    static void onPicture(void* user, int, int) { ++static_cast<Pictures*>(user)->count; }
};

// B mode on the linear probe of the shipped configuration, the board
// acquiring on its own once started.
class ParameterResequencingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(lumboInit(0x2000000, defaults.firmware().c_str(), defaults.settings().c_str(), "", "", 3, 3, 0, 0,
                            64),
                  1);
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboInitMode(0), 1);
    }
    void TearDown() override { lumboShutdown(); }

    // How many times the displays were laid out.
    static unsigned layouts() { return lumbo::LumboState::Get().displays->Layouts(); }

    // Table words written to the board since the trace was cleared.
    bool tablesWritten() const
    {
        const simulators::PciTrace trace = defaults.board->trace();
        return std::any_of(trace.begin(), trace.end(),
                           [](const PciTraceEntry& e) { return e.kind == PciTraceEntry::Kind::MemoryWrite; });
    }

    // Anything written to the board since the trace was cleared.
    bool boardWritten() const
    {
        using Kind = PciTraceEntry::Kind;
        const simulators::PciTrace trace = defaults.board->trace();
        return std::any_of(trace.begin(), trace.end(), [](const PciTraceEntry& e) {
            return e.kind != Kind::ConfigRead && e.kind != Kind::RegisterRead && e.kind != Kind::MemoryRead &&
                   e.kind != Kind::Wait;
        });
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    // Outlives the test body: imaging runs until the shut-down in TearDown.
    Pictures pictures;
};

TEST_F(ParameterResequencingTest, TheShippedConfigurationFitsDepthAndSector)
{
    ASSERT_EQ(lumboSetParamI("b-depth", 40), 1);
    EXPECT_EQ(parameterResequencingTestImageRect(), std::vector<int>({0, 0, 127, 2072}));
    ASSERT_EQ(lumboSetParamI("b-depth", 50), 1);
    EXPECT_EQ(lumboGetParam("B Image Depth"), 50000) << "the sequencer's depth follows";

    ASSERT_EQ(lumboSetParamI("b-extension angle", 10), 1);
    ASSERT_EQ(lumboSetParamI("sector", 50), 1);
    EXPECT_EQ(lumboGetParam("b-extension angle"), 0);
    EXPECT_EQ(parameterResequencingTestImageRect(), std::vector<int>({32, 0, 95, 2592}));

    ASSERT_EQ(lumboCycleParam("b-sampl freq", 1, 1), 1);
    EXPECT_EQ(lumboGetParam("b-sampl freq"), 40000000) << "never wraps";

    EXPECT_EQ(lumboSetParamI("m-mline pos", 500), 1);
    EXPECT_EQ(lumboGetParam("m-mline pos"), 127);
    EXPECT_EQ(lumboSetParamI("pw-gate depth", 60000), 1);
    EXPECT_EQ(lumboGetParam("pw-gate depth"), 50000 - lumboGetParam("pw-gate size"));
}

TEST_F(ParameterResequencingTest, OnlyAChangeTheSequencerReadsReloadsTheBoard)
{
    ASSERT_EQ(lumboRunImage(), 1);
    const uint32_t starts = defaults.board->boardThreadsStarted();
    defaults.board->clearTrace();
    const unsigned laidOut = layouts();

    // Neither the sequencer nor a display reads the B filter type.
    ASSERT_EQ(lumboSetParamI("b-filter type", 2), 1);
    EXPECT_EQ(defaults.board->boardThreadsStarted(), starts) << "imaging not restarted";
    EXPECT_FALSE(tablesWritten());
    EXPECT_EQ(layouts(), laidOut);
    EXPECT_EQ(lumboIsImaging(), 1);

    // The depth and then the rectangle fitted to it: in effect at once,
    // carried out together soon after.
    ASSERT_EQ(lumboSetParamI("b-depth", 60), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 60);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (layouts() == laidOut && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t restarted = defaults.board->boardThreadsStarted();
    EXPECT_EQ(restarted, starts + 1) << "stopped and started again, once for both";
    EXPECT_TRUE(tablesWritten());
    EXPECT_GT(layouts(), laidOut) << "the displays laid out for the new depth";
    EXPECT_EQ(lumboIsImaging(), 1);

    // A value the variable already holds changes nothing.
    defaults.board->clearTrace();
    ASSERT_EQ(lumboSetParamI("b-depth", 60), 1);
    EXPECT_EQ(defaults.board->boardThreadsStarted(), restarted);
    EXPECT_FALSE(tablesWritten());
}

double meanGrey()
{
    std::vector<unsigned char> grey(64 * 64);
    void* buffer = grey.data();
    EXPECT_EQ(lumboGetBwImage(0, &buffer, 0), 1);
    return std::accumulate(grey.begin(), grey.end(), 0.0) / static_cast<double>(grey.size());
}

// A slider moved while imaging: a gain goes to the running board, which
// images on with it, and a value the mode's sequencer reads into nothing
// loads nothing.
TEST_F(ParameterResequencingTest, AGainReachesTheRunningBoardWithoutARestart)
{
    ASSERT_EQ(lumboSetDisplayDimensions(0, 64, 64), 1);
    lumboSetDisplayCallback(0, Pictures::onPicture, &pictures);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(pictures.count, 3));
    const double bright = meanGrey();
    const uint32_t starts = defaults.board->boardThreadsStarted();
    defaults.board->clearTrace();
    const unsigned laidOut = layouts();

    ASSERT_EQ(lumboSetParamI("Gain V Offset", 800), 1);
    EXPECT_EQ(defaults.board->boardThreadsStarted(), starts) << "imaging not restarted";
    EXPECT_TRUE(tablesWritten()) << "the gain table loaded";
    EXPECT_EQ(layouts(), laidOut) << "the displays stay laid out";
    EXPECT_EQ(lumboIsImaging(), 1);
    // Frames acquired with the new gain come after those on their way.
    ASSERT_TRUE(waitFor(pictures.count, pictures.count + 10));
    EXPECT_LT(meanGrey(), bright - 5) << "the new gain darkens the picture";

    defaults.board->clearTrace();
    ASSERT_EQ(lumboSetParamI("Color Gain", 1500), 1);
    EXPECT_EQ(lumboGetParam("Color Gain"), 1500);
    EXPECT_EQ(defaults.board->boardThreadsStarted(), starts);
    EXPECT_FALSE(tablesWritten()) << "B reads no colour gain";
    EXPECT_EQ(layouts(), laidOut);
}

// What each change reaches, imaging stopped: the board's gain alone loads
// the gain table (the amplifier gain, a register), a value nothing acts on
// writes nothing to the board, and only a change a display reads lays the
// displays out at once; one that lays the acquisition out anew is laid
// out, tables and displays, when imaging starts.
TEST_F(ParameterResequencingTest, AChangeLoadsAndLaysOutOnlyWhatReadsIt)
{
    const struct {
        int mode;
        const char* name;
        int value;
        bool board;
        bool tables;
        bool layout;
        bool atRun;
    } cases[] = {
        {0, "Gain V Offset", 500, true, true, false, false},
        {0, "B VCA Amplification", 3, true, false, false, false},
        {0, "B Analog TGC", 20, true, true, false, false},
        {0, "Color Gain", 700, false, false, false, false},
        {0, "zoom user", 120, false, false, true, false},
        {0, "b-depth", 60, false, false, false, true},
        {2, "Color Gain", 900, false, false, false, false},
        {2, "Color TGC (Analog)", 60, true, true, false, false},
        {2, "b-depth", 50, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " in mode " << c.mode);
        if (lumboGetCurrentMode() != c.mode) {
            ASSERT_EQ(lumboInitMode(c.mode), 1);
        }
        defaults.board->clearTrace();
        const unsigned laidOut = layouts();
        int curve[4] = {};
        int type = -1;
        ASSERT_EQ(lumboGetParamType(c.name, &type), 1);
        if (type == LUMBO_PARAM_CURVE) {
            ASSERT_EQ(lumboGetParamC(c.name, curve), 1);
            ASSERT_NE(curve[0], c.value);
            ASSERT_EQ(lumboSetParamC(c.name, c.value, curve[1], curve[2], curve[3]), 1);
        } else {
            ASSERT_NE(lumboGetParam(c.name), c.value);
            ASSERT_EQ(lumboSetParamI(c.name, c.value), 1);
        }
        EXPECT_EQ(boardWritten(), c.board);
        EXPECT_EQ(tablesWritten(), c.tables);
        EXPECT_EQ(layouts() != laidOut, c.layout);
        if (!c.atRun)
            continue;
        ASSERT_EQ(lumboRunImage(), 1);
        EXPECT_TRUE(tablesWritten()) << "laid out as imaging starts";
        EXPECT_NE(layouts(), laidOut);
        ASSERT_EQ(lumboStopImage(), 1);
    }
}

// A slider dragged through depths while imaging: each change returns at
// once, imaging restarts a few times rather than twice a change, and with no
// export called after it the last depth is laid out and imaged.
TEST_F(ParameterResequencingTest, ABurstOfDepthsWhileImagingEndsAtTheLastDepth)
{
    ASSERT_EQ(lumboSetDisplayDimensions(0, 64, 64), 1);
    int lines = 0;
    int samplesBefore = 0;
    ASSERT_EQ(lumboGetPrescanBDimensions(0, &lines, &samplesBefore), 1);
    ASSERT_EQ(lumboGetParam("b-depth"), 40);
    lumboSetDisplayCallback(0, Pictures::onPicture, &pictures);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(pictures.count, 3));
    const uint32_t starts = defaults.board->boardThreadsStarted();

    constexpr int kChanges = 60;
    for (int i = 0; i < kChanges; ++i) {
        ASSERT_EQ(lumboSetParamI("b-depth", i + 1 == kChanges ? 70 : 50 + 10 * (i % 4)), 1);
        EXPECT_EQ(lumboGetParam("b-depth"), i + 1 == kChanges ? 70 : 50 + 10 * (i % 4));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (defaults.board->boardThreadsStarted() == starts && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t restarts = defaults.board->boardThreadsStarted() - starts;
    EXPECT_GE(restarts, 1u) << "carried out with no export called";
    EXPECT_LT(restarts, 10u) << "changes gathered, not one restart each";
    const int shown = pictures.count;
    ASSERT_TRUE(waitFor(pictures.count, shown + 5)) << "pictures after the restart";
    EXPECT_EQ(defaults.board->boardThreadsStarted() - starts, restarts) << "nothing left to carry out";
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(lumboGetParam("B Image Depth"), 70000) << "the sequencer's depth";
    int samples = 0;
    ASSERT_EQ(lumboGetPrescanBDimensions(0, &lines, &samples), 1);
    EXPECT_NEAR(samples, samplesBefore * 70.0 / 40.0, samplesBefore * 0.05) << "the pictures span 70 mm";
}

// A restart's tables are calculated without the SDK held: a setter called
// while they are returns with its value before they are done, and
// meanwhile imaging counts as running and the frame rate is the running
// layout's. The depth then ends laid out as set.
TEST_F(ParameterResequencingTest, ASetterReturnsWhileARestartsTablesAreCalculated)
{
    ASSERT_EQ(lumboSetDisplayDimensions(0, 64, 64), 1);
    lumboSetDisplayCallback(0, Pictures::onPicture, &pictures);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(pictures.count, 3));
    int returnedWhileCalculating = 0;
    int caught = 0;
    for (int attempt = 0; attempt < 10 && returnedWhileCalculating == 0; ++attempt) {
        const double rateBefore = lumboGetFrameRate();
        ASSERT_EQ(lumboSetParamI("b-depth", attempt % 2 ? 40 : 90), 1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!lumbo::LayoutCalculating() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        if (!lumbo::LayoutCalculating())
            continue;
        ++caught;
        ASSERT_EQ(lumboSetParamI("Gain V Offset", attempt + 1), 1);
        const bool stillCalculating = lumbo::LayoutCalculating();
        EXPECT_EQ(lumboGetParam("Gain V Offset"), attempt + 1);
        if (stillCalculating) {
            ++returnedWhileCalculating;
            EXPECT_EQ(lumboIsImaging(), 1) << "imaging restarts";
            EXPECT_DOUBLE_EQ(lumboGetFrameRate(), rateBefore) << "the running layout's";
        }
        ASSERT_TRUE(waitFor(pictures.count, pictures.count + 3)) << "pictures after the restart";
    }
    ASSERT_GT(caught, 0) << "no restart calculated its tables";
    EXPECT_GT(returnedWhileCalculating, 0) << "every setter waited for the calculation";
    const int depth = lumboGetParam("b-depth");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lumboGetParam("B Image Depth") != depth * 1000 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lumboGetParam("B Image Depth"), depth * 1000) << "laid out as set";
}

// A restart stops imaging without holding the SDK while it waits for the
// collector to end its pass: a setter called meanwhile returns at once
// with its value. The collector sleeps 600 ms between passes here, so a
// restart's stop mostly waits for much of that sleep.
TEST_F(ParameterResequencingTest, ASetterReturnsWhileARestartWaitsForTheCollector)
{
    ASSERT_EQ(lumboSetDisplayDimensions(0, 64, 64), 1);
    lumboSetDisplayCallback(0, Pictures::onPicture, &pictures);
    ASSERT_EQ(lumboRunImage(), 1);
    ASSERT_TRUE(waitFor(pictures.count, 2));
    lumboSetSleepDelay(600);
    using Clock = std::chrono::steady_clock;
    bool returnedBeforeTheCollector = false;
    for (int attempt = 0; attempt < 8 && !returnedBeforeTheCollector; ++attempt) {
        const int depth = lumboGetParam("b-depth") == 90 ? 70 : 90;
        ASSERT_EQ(lumboSetParamI("b-depth", depth), 1);
        const auto due = Clock::now() + std::chrono::seconds(2);
        while (!lumbo::LayoutCalculating() && Clock::now() < due)
            std::this_thread::yield();
        ASSERT_TRUE(lumbo::LayoutCalculating()) << "the change restarts imaging";
        const auto start = Clock::now();
        ASSERT_EQ(lumboSetParamI("Gain V Offset", attempt + 1), 1);
        const auto returned = Clock::now();
        EXPECT_LT(returned - start, std::chrono::milliseconds(100)) << "attempt " << attempt;
        EXPECT_EQ(lumboGetParam("Gain V Offset"), attempt + 1);
        // The calculation itself takes a few milliseconds: a restart still
        // under way this long after is waiting for the collector's pass.
        while (lumbo::LayoutCalculating() && Clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        returnedBeforeTheCollector = Clock::now() - returned > std::chrono::milliseconds(250);
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (lumboGetParam("B Image Depth") != depth * 1000 && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(lumboGetParam("B Image Depth"), depth * 1000) << "laid out as set";
    }
    EXPECT_TRUE(returnedBeforeTheCollector) << "no setter came while a restart waited for the collector";
    lumboSetSleepDelay(1);
    const int shown = pictures.count;
    EXPECT_TRUE(waitFor(pictures.count, shown + 2)) << "pictures after the restarts";
}

// A picture made while a change held the pictures back (its pass was
// under way when the change came) is told as soon as the change is taken
// back, the settings being again those it was made with, rather than lost:
// a slider moved back and forth faster than the processing passes would
// otherwise show next to nothing. In M mode the M display is processed
// after the B display in each pass: the change comes from the B display's
// callback. The collector wakes the processing every 200 ms, and the test
// holds the SDK over the next pass so that no restart comes in between:
// the held M picture and the next one are then told in one pass.
TEST_F(ParameterResequencingTest, APictureHeldBackIsToldWhenTheChangeIsTakenBack)
{
    using Clock = std::chrono::steady_clock;
    struct Told {
        std::mutex mutex;
        std::vector<Clock::time_point> pictures;
        std::atomic<int> count{0};
        static void onPicture(void* user, int, int)
        {
            auto& told = *static_cast<Told*>(user);
            const std::lock_guard lock(told.mutex);
            told.pictures.push_back(Clock::now());
            ++told.count;
        }
    };
    // Once armed, the B display's callback lets the test change the depth
    // and returns once the pictures are held back.
    struct MidPass {
        std::atomic<bool> armed{false};
        std::atomic<bool> reached{false};
        static void onPicture(void* user, int, int)
        {
            auto& mid = *static_cast<MidPass*>(user);
            if (!mid.armed.exchange(false))
                return;
            mid.reached = true;
            const auto end = Clock::now() + std::chrono::seconds(5);
            while (!lumbo::LumboState::Get().displays->HeldBack() && Clock::now() < end)
                std::this_thread::yield();
        }
    };
    static Told m;
    static MidPass mid;
    ASSERT_EQ(lumboInitMode(LUMBO_MODE_M), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(0, 64, 64), 1);
    ASSERT_EQ(lumboSetDisplayDimensions(1, 64, 64), 1);
    lumboSetDisplayCallback(0, MidPass::onPicture, &mid);
    lumboSetDisplayCallback(1, Told::onPicture, &m);
    ASSERT_EQ(lumboRunImage(), 1);
    lumboSetSleepDelay(200);
    ASSERT_TRUE(waitFor(m.count, 3)) << "M pictures at the slower pace";
    const int depth = lumboGetParam("b-depth");
    std::size_t takenBack = 0;
    std::size_t before = 0;
    {
        mid.armed = true;
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (!mid.reached && Clock::now() < end)
            std::this_thread::yield();
        ASSERT_TRUE(mid.reached);
        const lumbo::ExportGuard hold("test");
        {
            const std::lock_guard lock(m.mutex);
            before = m.pictures.size();
        }
        ASSERT_EQ(lumboSetParamI("b-depth", depth == 90 ? 70 : 90), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_EQ(lumboSetParamI("b-depth", depth), 1);
        const std::lock_guard lock(m.mutex);
        takenBack = m.pictures.size();
    }
    EXPECT_EQ(takenBack, before) << "no M picture told while held back";
    ASSERT_TRUE(waitFor(m.count, static_cast<int>(takenBack) + 2)) << "M pictures after the change was taken back";
    const std::lock_guard lock(m.mutex);
    EXPECT_LT(m.pictures[takenBack + 1] - m.pictures[takenBack], std::chrono::milliseconds(100))
        << "the held picture was lost, or waited for a pass of its own";
    lumboSetSleepDelay(1);
}

TEST_F(ParameterResequencingTest, AFailedReloadStillKeepsTheValue)
{
    KvzDriverFactory::getInstance()->closeHW();
    EXPECT_FALSE(lumbo::resequence(true)) << "no card to load into";
    EXPECT_EQ(lumboSetParamI("b-depth", 70), 1);
    EXPECT_EQ(lumboGetParam("b-depth"), 70);
    EXPECT_EQ(lumboGetParam("B Image Depth"), 70000);
}

TEST_F(ParameterResequencingTest, ComputedParametersComeFromTheSequencerAndTheBoard)
{
    const DataBlock* rf = lumbo::LumboState::Get().sequencer->DataBlockByType(udtRF, 0);
    ASSERT_NE(rf, nullptr);
    EXPECT_EQ(lumboGetParam("lumbo-blines"), static_cast<int>(rf->GetNumLines()));
    EXPECT_EQ(lumboGetParam("lumbo-rflines"), static_cast<int>(rf->GetNumLines())) << "B lines outside colour";
    EXPECT_EQ(lumboGetParam("lumbo-colorsamples"), 0) << "no colour block";

    ASSERT_EQ(lumboInitMode(2), 1);
    const DataBlock* colour = lumbo::LumboState::Get().sequencer->DataBlockByType(udtColorRF, 0);
    ASSERT_NE(colour, nullptr);
    EXPECT_GT(colour->GetLineSize(), 0u);
    EXPECT_EQ(lumboGetParam("lumbo-colorsamples"), static_cast<int>(colour->GetLineSize() / 2));
    EXPECT_EQ(lumboGetParam("lumbo-rflines"), static_cast<int>(colour->GetNumLines()));
    EXPECT_EQ(lumboGetParam("lumbo-colorlines"), static_cast<int>(colour->GetNumLines()));

    defaults.board->supplies().forceOutputs(60.0, -60.0);
    double plus = 0.0;
    double minus = 0.0;
    KvzDriverFactory::getInstance()->readHighVoltage(&plus, &minus);
    EXPECT_GT(plus, 1.0);
    EXPECT_EQ(lumboGetParam("lumbo-vpos"), static_cast<int>(plus));
    EXPECT_EQ(lumboGetParam("lumbo-vneg"), static_cast<int>(minus));
}

TEST(ResequencingWithoutStartUp, NeedsASequencer)
{
    EXPECT_FALSE(lumbo::resequence(true));
}

} // namespace
