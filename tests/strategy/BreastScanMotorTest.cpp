/*
 * Sends the strategy's motor commands one by one and compares the exact lines that reach the
 * scripted controller, along with the shared variables and the log. A frame publishes the motor's
 * position, a step command counts on from that published value, and the controller's lines are
 * read from a mark taken before the command under test. Other tests cover the velocity and files
 * of a preparation, a motor absent at the start, the freeze switch, and the callback and signal
 * that report to the host.
 */
#include "BreastScanRig.h"

namespace {

using namespace strategy_test;
using Lines = std::vector<std::string>;

const wchar_t kRefusal[] = L"Motor must be connected to acquire. Please reconnect and try again";

// A turn is 8000 counts and a step is 8000 / fpv: 200 frames give 40, and 300 give 26.67, cut to
// 26. Zero or a negative count falls back to the step of 200 frames. A step down stops at 0, so 10
// - 40 ends at 0 and not at -30.
TEST_F(BreastScanTest, MotorStepsFollowTheFramesPerVolume)
{
    Start();
    struct Case {
        int fpv;
        int from;
        int command;
        std::string move;
    };
    const Case cases[] = {
        {200, 0, kMotorInc, "AMT,0,40"},
        // Truncated here, where a prepared sweep takes the ceiling (27).
        {300, 0, kMotorInc, "AMT,0,26"},
        {0, 0, kMotorInc, "AMT,0,40"},
        {-5, 0, kMotorInc, "AMT,0,40"},
        {200, 10, kMotorDec, "AMT,0,0"},
        {200, 100, kMotorDec, "AMT,0,60"},
        // More frames than counts: one count per step, never none.
        {9000, 5, kMotorInc, "AMT,0,6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fpv);
        SetInt("fpv", c.fpv);
        FrameAt(c.from);
        // Taken after the frame, because a frame sends a position query of its own that would
        // otherwise precede the move.
        const std::size_t mark = motor->lines().size();
        Command(c.command);
        EXPECT_EQ(LinesSince(mark), Lines{c.move});
        // The target starts after the six characters of "AMT,0,". The command publishes it at
        // once, with no frame in between.
        EXPECT_EQ(Int("position"), std::stoi(c.move.substr(6)));
    }
}

TEST_F(BreastScanTest, MotorIncLeavesItsStepForAnUnpreparedSweep)
{
    Start();
    SetInt("fpv", 300);
    // This step leaves 26 counts behind, and the kAcquire below follows without a kPrepare that
    // would replace them by 27.
    Command(kMotorInc);
    FrameAt(0);
    Command(kAcquire);
    // At 26 counts the second frame of a 26-count step is due; with the
    // prepared step of 27 it would not be.
    const auto lines = LogLineCapture::during([&] {
        FrameAt(0);
        FrameAt(26);
    });
    EXPECT_EQ(linesWith(lines, L"frame 2 actualpos 26").size(), 1u);
    Command(kForceStop);
}

// With 8000 counts to a turn, 90 degrees is 2000 and the expected target 1999, while 270 gives
// exactly 6000. The lines are compared literally, so a conversion that rounds differently fails
// here. SVL is sent just when the velocity read by GVL is not yet 750.
TEST_F(BreastScanTest, GoPositionTurnsDegreesIntoCounts)
{
    Start();
    struct Case {
        int degrees;
        bool moving;
        Lines lines;
        int published;
    };
    // The controller starts at velocity 1000, so the first move sets 750.
    const Case cases[] = {
        {90, false, {"GAS,0", "GVL,0,1", "SVL,0,1,750", "AMT,0,1999"}, 90},
        {360, false, {"GAS,0", "GVL,0,1", "AMT,0,7999"}, 360},
        {270, false, {"GAS,0", "GVL,0,1", "AMT,0,6000"}, 270},
        // A negative angle moves to the former one again.
        {-1, false, {"GAS,0", "GVL,0,1", "AMT,0,6000"}, 270},
        {45, true, {"GAS,0", "AXM,0", "GVL,0,1", "AMT,0,999"}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The move of the previous case is still under way until it is finished here. The 45
        // degree case skips this, so it meets a moving motor and must send AXM before its own
        // move.
        if (!c.moving)
            motor->finishMove();
        const std::size_t mark = motor->lines().size();
        const auto log = LogLineCapture::during([&] { Command(kGoPosition, c.degrees); });
        EXPECT_EQ(LinesSince(mark), c.lines);
        EXPECT_EQ(Int("degrees"), c.published);
        EXPECT_EQ(linesWith(log, L"Motor is currently moving. Stop it first!").size(), c.moving ? 1u : 0u);
    }
}

// The expected velocities fit a step of 40 counts: 30 * 40 / 3 = 400 and 10 * 40 / 3 = 133 after
// truncation, while 6, 4 and 2 fit fps * 40 / 2. Rates of 1 and 0 get the 400 of 30 frames per
// second.
TEST_F(BreastScanTest, PrepareSetsTheSweepVelocityFromTheFrameRate)
{
    Start();
    const std::pair<int, std::string> cases[] = {{30, "SVL,0,1,400"}, {10, "SVL,0,1,133"}, {6, "SVL,0,1,120"},
                                                 {4, "SVL,0,1,80"},   {2, "SVL,0,1,40"},   {1, "SVL,0,1,400"},
                                                 {0, "SVL,0,1,400"}};
    for (const auto& [fps, velocity] : cases) {
        SCOPED_TRACE(fps);
        const std::size_t mark = motor->lines().size();
        // The init-capture copies fps because C++17 does not let a lambda capture a structured
        // binding by name.
        const auto log = LogLineCapture::during([&, fps = fps] { Command(kPrepare, fps); });
        EXPECT_EQ(LinesSince(mark), Lines{velocity});
        EXPECT_EQ(linesWith(log, L"fps " + std::to_wstring(fps)).size(), 1u);
        const std::string counts = velocity.substr(8);
        EXPECT_EQ(linesWith(log, L"scan velocity " + std::wstring(counts.begin(), counts.end())).size(), 1u);
        for (const char* name : {"volume.3dd", "volume.pos", "volume.angle"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(Sweep(name))) << name;
            EXPECT_EQ(std::filesystem::file_size(Sweep(name)), 0u) << name;
        }
    }
}

TEST_F(BreastScanTest, VolumeFolderTakesEitherSeparator)
{
    Start();
    std::filesystem::create_directories(volumes.path() / "sweeps" / "left");
    // On a POSIX file system a backslash is an ordinary file name character, so the strategy has
    // to convert the path before it opens files, yet the getter must return the text as it was
    // set.
    strategy->SetVolumeSavePath(CString(volumes.path().wstring() + L"\\sweeps\\left\\"));
    EXPECT_EQ(strategy->getVolumeSavePath(), CString(volumes.path().wstring() + L"\\sweeps\\left\\"));
    Command(kPrepare, 30);
    for (const char* name : {"volume.3dd", "volume.pos", "volume.angle"})
        EXPECT_TRUE(std::filesystem::is_regular_file(volumes.path() / "sweeps" / "left" / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(Sweep("volume.3dd")));
}

TEST_F(BreastScanTest, DisconnectedMotorRefusesUntilReconnected)
{
    Start(false);
    const auto log = LogLineCapture::during([&] {
        Command(kMotorInc);
        Command(kMotorDec);
        Command(kGoPosition, 90);
        Command(kPrepare, 30);
        Command(kAcquire);
        FrameAt(400);
    });
    EXPECT_TRUE(motor->lines().empty());
    // Five commands were sent, but the refusal is logged four times, one of them with a trailing
    // blank and line break.
    EXPECT_EQ(linesWith(log, kRefusal).size(), 4u);
    EXPECT_EQ(linesWith(log, std::wstring(kRefusal) + L" \n").size(), 1u);
    EXPECT_TRUE(linesWith(log, L"scan velocity").empty());
    // The preparation kept its writer; no sweep was started.
    EXPECT_TRUE(std::filesystem::is_regular_file(Sweep("volume.3dd")));
    EXPECT_EQ(Int("position"), -8000);
    EXPECT_EQ(Int("acqEnd"), 1);

    Command(kReconnect);
    ASSERT_FALSE(motor->lines().empty());
    // Replaces the -8000 published for the unreadable position, so that the next step counts from
    // 400 to 440.
    FrameAt(400);
    std::size_t mark = motor->lines().size();
    Command(kMotorInc);
    EXPECT_EQ(LinesSince(mark), Lines{"AMT,0,440"});

    // While frozen nothing reaches the motor, not even a search.
    SetInt("freeze", 1);
    mark = motor->lines().size();
    for (int command : {kMotorInc, kMotorDec, kHome, kGoPosition, kPrepare, kAcquire, kForceStop, kReconnect})
        Command(command, 10);
    EXPECT_EQ(LinesSince(mark), Lines{});
    SetInt("freeze", 0);
    Command(kHome);
    // The mark still dates from before the frozen commands, so this also shows that none of them
    // was held back and sent after the thaw.
    EXPECT_EQ(LinesSince(mark), Lines{"AMH,0"});
    EXPECT_EQ(Int("homed"), 1);
}

TEST_F(BreastScanTest, HostCallsReachTheirTargets)
{
    Start();
    struct Seen {
        std::wstring text;
        int calls = 0;
    } seen;
    strategy->AcquireVolumeDone(L"ignored without a callback");
    strategy->SetVolumeDoneCallback(
        [](const std::wstring& text, void* context) {
            auto* s = static_cast<Seen*>(context);
            s->text = text;
            ++s->calls;
        },
        &seen);
    strategy->AcquireVolumeDone(L"volume 1");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.text, L"volume 1");

    // A motor that stops answering raises the port signal; a search finds
    // it again once it answers.
    std::atomic<int> raised{0};
    // Declared after the counter, so the connection is cut before the counter it refers to is
    // destroyed.
    boost::signals2::scoped_connection listening = strategy->ListenToDizeMotorSignal([&] { ++raised; });
    motor->answer("AMT", "");
    Command(kMotorInc);
    EXPECT_EQ(raised, 1);
    motor->answerNormally("AMT");
    EXPECT_TRUE(strategy->ReconnectDizeMotorPort());
    const std::size_t mark = motor->lines().size();
    Command(kMotorInc);
    // No frame came between the two steps, so 80 is 40 + 40: the unanswered step had already moved
    // the published position.
    EXPECT_EQ(LinesSince(mark), Lines{"AMT,0,80"});
}

} // namespace
