/*
 * Follows imaging control from start-up through probe and mode selection to running, stopping and
 * switching modes. Each test calls the exports in that order and compares their answers with the
 * process's thread count, the simulated board and the state held in LumboState. The pre-run
 * callback is a plain function, so it shares what it saw through globals that the fixture sets
 * before each test and detaches after it. The motor tests use a fixture of their own, with the
 * motor probe on connector 0.
 */
#include "TestProbes.h"

#include "Presets/CModeVariableCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/CDisplay.h"
#include "lumbo/Displays.h"
#include "lumbo/LumboState.h"
#include "lumbo/lumbo.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "seqbuild/Sequencer.h"
#include "seqbuild/SequencerM.h"
#include "simulators/PciSimulatedBoard.h"
#include "sysutil/sysutil.h"
#include "utility/uData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using lumbo::LumboState;
using lumbo_test::threadCount;
using lumbo_test::threadCountSettled;

// What the pre-run callback saw of the SDK when it was called.
struct PreRunSeen {
    int calls = 0;
    int argument = 0;
    std::size_t threads = 0;
    bool acquiring = false;
    bool imaging = false;
};
PreRunSeen g_seen;
// Borrowed from the fixture's defaults and null between tests. onPreRun dereferences it, so the
// callback may run only between SetUp and TearDown.
simulators::PciSimulatedBoard* g_board = nullptr;

// Takes its snapshot inside the call, because once lumboRunImage has returned, the collector and
// the board are both running and their order can no longer be seen.
void onPreRun(int argument)
{
    ++g_seen.calls;
    g_seen.argument = argument;
    g_seen.threads = threadCount();
    g_seen.acquiring = g_board->acquiring();
    g_seen.imaging = lumboIsImaging() != 0;
}

class ImagingControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Profile settings go to a scratch folder, so a value written by one test, such as
        // TeeTempThresh, does not reach the next.
        platform::ProfileStore::setFolder(profiles.path());
        lumbo_test::writeTestProbes(defaults);
        g_seen = {};
        g_board = defaults.board.get();
    }
    void TearDown() override
    {
        // The callback is removed before the board pointer is cleared, as it would otherwise be
        // left with a null g_board.
        lumboSetPreRunCallback(nullptr, 0);
        lumboShutdown();
        g_board = nullptr;
        platform::ProfileStore::setFolder({});
    }

    // Kept out of SetUp because some tests first edit the configuration or start the SDK with
    // another argument.
    void init()
    {
        ASSERT_EQ(defaults.startSdk(), 1);
    }
    // Started, the linear probe selected and B mode set up.
    void bMode()
    {
        init();
        ASSERT_EQ(lumboSelectProbe(1), 1);
        ASSERT_EQ(lumboInitMode(0), 1);
    }

    ScratchFolder profiles;
    lumbo_test::ShippedDefaults defaults{{.probeCodes = {1, 2, 31}}};
};

TEST_F(ImagingControlTest, ClosedCardRunsNothing)
{
    bMode();
    lumboSetPreRunCallback(onPreRun, 5);
    const std::size_t threads = threadCount();
    KvzDriverFactory::getInstance()->closeHW();

    // A closed card still answers 1 here, so the answer alone does not tell that images are
    // coming; lumboIsImaging does.
    EXPECT_EQ(lumboRunImage(), 1);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(threadCountSettled(threads), threads) << "no collector thread";
    EXPECT_FALSE(defaults.board->acquiring());
    EXPECT_EQ(lumboIsImaging(), 0);
}

TEST_F(ImagingControlTest, RunningAgainWhileImagingKeepsTheOneCollector)
{
    bMode();
    ASSERT_EQ(lumboRunImage(), 1);
    // This baseline already includes the running collector, so a second one would show as one
    // thread more.
    const std::size_t threads = threadCount();
    lumboRunImage();
    EXPECT_EQ(threadCountSettled(threads), threads);
    EXPECT_EQ(lumboIsImaging(), 1);
    EXPECT_EQ(lumboStopImage(), 1);
    EXPECT_EQ(lumboIsImaging(), 0);
}

TEST_F(ImagingControlTest, AModeChangeAfterARefusedRunEndsTheCollectorFirst)
{
    // Without cine memory pulsed wave loads no sequence: the driver refuses
    // to run while the collector keeps polling.
    ASSERT_EQ(defaults.startSdk(0), 1);
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(3), 1);
    // Unlike the closed card, a refusal by the driver answers 0.
    ASSERT_EQ(lumboRunImage(), 0);
    // The first pause lets the collector poll without a sequence; the second, after the mode
    // change, gives one that wrongly survived time to touch the rebuilt state.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(lumboInitMode(0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(lumboStopImage(), 1);
}

TEST_F(ImagingControlTest, PreRunCallbackComesBetweenTheCollectorAndTheHardware)
{
    bMode();
    lumboSetPreRunCallback(onPreRun, 42);
    // Counted before the run, so that the collector is the one thread added when the callback
    // looks.
    const std::size_t threads = threadCount();

    ASSERT_EQ(lumboRunImage(), 1);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.argument, 42);
    EXPECT_EQ(g_seen.threads, threads + 1) << "the collector runs";
    EXPECT_FALSE(g_seen.acquiring) << "the board is not started yet";
    EXPECT_FALSE(g_seen.imaging);
    EXPECT_TRUE(defaults.board->acquiring());
    EXPECT_EQ(lumboIsImaging(), 1);
}

TEST_F(ImagingControlTest, ModeSwitchWhileImagingRestartsAndAModeTheSystemLacksIsRefused)
{
    bMode();
    ASSERT_EQ(lumboRunImage(), 1);

    ASSERT_EQ(lumboInitMode(1), 1);
    EXPECT_EQ(lumboGetCurrentMode(), 1);
    // The sequencer's dynamic type shows that it was rebuilt for the new mode, not just that the
    // mode number changed.
    EXPECT_NE(dynamic_cast<const SequencerM*>(LumboState::Get().sequencer.get()), nullptr);
    EXPECT_EQ(lumboIsImaging(), 1) << "restarted in the new mode";
    EXPECT_TRUE(defaults.board->acquiring());

    // A mode the system does not have is refused and changes nothing.
    for (int mode : {1000, -1, int(LUMBO_MODE_COUNT)}) {
        EXPECT_EQ(lumboInitMode(mode), 0) << mode;
        EXPECT_EQ(lumboGetCurrentMode(), 1);
        EXPECT_EQ(lumboIsImaging(), 1);
    }
    EXPECT_EQ(lumboStopImage(), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_EQ(lumboRunImage(), 1);
}

TEST_F(ImagingControlTest, EachDisplayTakesTheBlocksOfItsIndex)
{
    // A second B display beside the shipped one.
    const auto path = defaults.folder.path() / "config" / "displays.xml";
    std::stringstream shipped;
    // The temporary stream closes at the end of this statement, before the same file is written
    // again.
    shipped << std::ifstream(path).rdbuf();
    std::string text = shipped.str();
    const std::size_t start = text.find("<display id=\"b\"");
    // The search begins at the display's own start, so it finds its closing tag and not an earlier
    // one. The end lies just past that tag, which makes the copy a complete element and puts it
    // directly after the original.
    const std::size_t end = text.find("</display>", start) + std::string("</display>").size();
    std::string second = text.substr(start, end - start);
    // The replaced text, id="b", is six characters long; the copy needs an id of its own.
    second.replace(second.find("id=\"b\""), 6, "id=\"b2\"");
    text.insert(end, "\n  " + second);
    // Also a temporary: it is flushed and closed here, so the start-up below reads the finished
    // file.
    std::ofstream(path) << text;

    init();
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(9), 1) << "colour compare: two B images with a colour box each";
    const LumboState& state = LumboState::Get();
    ASSERT_EQ(state.displays->Count(), 2);
    const Sequencer& sequencer = *state.sequencer;
    for (int i = 0; i < 2; ++i) {
        const auto index = static_cast<unsigned>(i);
        // Order counts, as the vectors are compared element by element: first the B block, then
        // the colour block, both with the display's index.
        const std::vector<CineBlock*> expected{sequencer.GetBlockByType(udtRF, index),
                                               sequencer.GetBlockByType(udtColorRF, index)};
        // Without the null checks, blocks missing on both sides could compare as equal.
        ASSERT_NE(expected[0], nullptr) << i;
        ASSERT_NE(expected[1], nullptr) << i;
        EXPECT_EQ(state.displays->At(i)->GetCineBlocks(), expected) << i;
    }
}

TEST_F(ImagingControlTest, TeeProbeGetsItsTemperatureLimit)
{
    init();
    ASSERT_EQ(lumboSelectProbe(7), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_TRUE(defaults.board->tee().armed());
    EXPECT_EQ(defaults.board->tee().limit(), static_cast<uint32_t>(sysutil::TemperatureToRawTnTee(41.0)));

    // The limit is read again whenever a mode is initialised, so a changed setting needs no
    // restart; without the setting it is 41 degrees.
    sysutil::WriteProfileStringW(L"Settings", L"TeeTempThresh", L"38.5");
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_EQ(defaults.board->tee().limit(), static_cast<uint32_t>(sysutil::TemperatureToRawTnTee(38.5)));

    // Any other probe clears it.
    ASSERT_EQ(lumboSelectProbe(1), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    EXPECT_FALSE(defaults.board->tee().armed());
    EXPECT_EQ(defaults.board->tee().limit(), 0u);
}

// The motor probe on connector 0: the run keeps the motor powered only with
// the motor flag, and the motor sweeps only in the modes that take it.
class ImagingControlMotorTest : public lumbo_test::StartedOnTestProbes {
protected:
    ImagingControlMotorTest() : StartedOnTestProbes({.probeCodes = {10, 2, 31}}) {}
};

TEST_F(ImagingControlMotorTest, MotorFlagAndSweepFollowStatusAndMode)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    ASSERT_TRUE(driver->activateConnector(0));
    ASSERT_TRUE(driver->isMotorProbe());
    ASSERT_EQ(lumboSelectProbe(10), 1);

    // One run of the motor probe: the mode and motor status going in, then whether the motor
    // should sweep and stay powered.
    struct Case {
        int mode;
        int status;
        bool sweeps;
        bool keptPowered;
    };
    // Mode 3 with the status on keeps the motor powered but still, mode 0 with it on also sweeps,
    // and with the status off neither happens.
    for (const Case c : {Case{3, 1, false, true}, Case{0, 1, true, true}, Case{0, 0, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", status " << c.status);
        ASSERT_EQ(lumboInitMode(c.mode), 1);
        // Set after the mode's initialisation, which prepares its variables, and before the run
        // that acts on it.
        ASSERT_TRUE(LumboState::Get().modeVariables->SetVariable("4d-motor status", c.status, nullptr,
                                                                 CVariableCollection::UPDATE_NONE));
        ASSERT_EQ(lumboRunImage(), 1);
        EXPECT_EQ(defaults.board->motor().enabled(), c.keptPowered) << "the motor flag reached the run";
        // A motor recorded at home is homed again only while it sweeps.
        driver->setMotorHomed(true);
        // Drops the moves made by the run, so the list shows only what homeMotor does.
        defaults.board->motor().clearMoves();
        driver->homeMotor(0);
        EXPECT_EQ(!defaults.board->motor().moves().empty(), c.sweeps);
        lumboStopImage();
    }
}

} // namespace
