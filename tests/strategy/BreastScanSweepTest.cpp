/*
 * Runs whole sweeps and compares the three files they leave with what the test collected frame by
 * frame. kPrepare opens the files, kAcquire starts the move, and the first frame after it
 * publishes the start; from then on a frame is stored once the motor has reached the next step,
 * until the frame count is complete or kForceStop ends it. Most tests push frames through the real
 * display, one hands scripted records straight to the strategy, and the last one pushes from a
 * second thread while the stop arrives.
 */
#include "BreastScanRig.h"

#include "Display/IDisplay.h"
#include "Eventually.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace strategy_test;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const char* const kSweepFiles[] = {"volume.3dd", "volume.pos", "volume.angle"};

// A display whose records the test sets: with or without an image, with a
// frame counter and a reserved count of its choice.
class ScriptedDisplay : public IDisplay {
public:
    EDisplayType GetDisplayType() const override { return DISPLAY_B; }
    // The counter is an output, set even when there is no image. The record points into pixels
    // without owning them, so it holds good until that vector is reassigned; 4 * 2 samples of 8
    // bits match its 8 bytes.
    CDisplayData GetData(uData kind, int& counter) override
    {
        counter = frame;
        CDisplayData record;
        record.kind = kind;
        if (withImage) {
            record.width = 4;
            record.height = 2;
            record.bitsPerSample = 8;
            record.reservedCount = reserved;
            record.image = pixels.data();
        }
        return record;
    }
    std::vector<unsigned char> pixels = std::vector<unsigned char>(8);
    int frame = 0;
    int reserved = 3;
    bool withImage = true;
};

TEST_F(BreastScanTest, SweepStoresEachStepsFrameWithTheMotorPositionReadForIt)
{
    Start();
    // The homed bit is what the first frame of the sweep publishes as "homed".
    motor->setStatus(SimulatedMotorController::kHomed | SimulatedMotorController::kSettled);
    Command(kPrepare, 30);
    std::size_t mark = motor->lines().size();
    Command(kAcquire);
    EXPECT_EQ(LinesSince(mark), Lines{"AMT,0,8000"});

    std::vector<int32_t> positions;
    std::vector<unsigned char> frames;
    for (int k = 0; k < 200; ++k) {
        SCOPED_TRACE(k);
        // Three counts past each due position: the files must hold the position that was read,
        // such as 43 for the second frame, and not the nominal 40.
        const int position = 40 * k + 3;
        // The sweep ends inside the last frame, so its closing commands are sent before FrameAt
        // returns.
        if (k == 199)
            mark = motor->lines().size();
        FrameAt(position);
        EXPECT_EQ(Int("position"), position);
        positions.push_back(position);
        // FrameAt returns after the frame path has run, so the display still holds the very record
        // that the strategy stored.
        const std::vector<unsigned char> record = Record(udtBPre);
        frames.insert(frames.end(), record.begin(), record.end());
        if (k == 0) {
            EXPECT_EQ(Int("homed"), 1);
            EXPECT_EQ(Int("acqStart"), 1);
            EXPECT_EQ(Int("acqEnd"), 0);
        }
        // Further frames of the same step are not stored, nor a frame
        // whose position could not be read.
        if (k % 50 == 25)
            FrameAt(position);
        if (k == 120) {
            motor->answer("GAP", "_ERR,GAP\r");
            Frame();
            // A failed position read publishes -8000. The step is not used up, since the next
            // frame at its due position is stored as usual.
            EXPECT_EQ(Int("position"), -8000);
            motor->answerNormally("GAP");
        }
        if (k == 198) {
            EXPECT_EQ(Int("acqEnd"), 0);
        }
    }
    EXPECT_EQ(Int("acqStart"), 0);
    EXPECT_EQ(Int("acqEnd"), 1);
    // The last frame reads the position, then the sweep stops the motor, sets velocity 1000 and
    // sends it back to 0.
    EXPECT_EQ(LinesSince(mark), (Lines{"GAP,0", "GAS,0", "AXM,0", "SVL,0,1,1000", "AMT,0,0"}));

    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.size() % 200, 0u);
    EXPECT_TRUE(FileBytes(Sweep("volume.3dd")) == frames);
    EXPECT_EQ(FileInts(Sweep("volume.pos")), positions);
    EXPECT_EQ(FileInts(Sweep("volume.angle")), std::vector<int32_t>(200, 0));

    // Idle again: frames only publish the position.
    FrameAt(7000);
    EXPECT_EQ(Int("position"), 7000);
    EXPECT_EQ(FileInts(Sweep("volume.pos")).size(), 200u);
}

TEST_F(BreastScanTest, RFSweepsStoreSixteenBitFramesAndEachSweepNeedsItsPreparation)
{
    Start();
    SetInt("datatype", 1);
    // Twenty frames make a step of 8000 / 20 = 400 counts, which the positions below follow.
    SetInt("fpv", 20);
    Command(kPrepare, 30);
    Command(kAcquire);
    std::vector<unsigned char> frames;
    for (int k = 0; k < 20; ++k) {
        FrameAt(400 * k);
        const std::vector<unsigned char> record = Record(udtRF);
        frames.insert(frames.end(), record.begin(), record.end());
    }
    EXPECT_EQ(Int("acqEnd"), 1);
    int id = 0;
    const CDisplayData rf = collection->GetAt(0)->GetData(udtRF, id);
    EXPECT_EQ(rf.bitsPerSample, 16);
    EXPECT_EQ(frames.size(), 20u * 2 * rf.width * rf.height);
    EXPECT_TRUE(FileBytes(Sweep("volume.3dd")) == frames);
    // Fewer values than a batch: written when the writer ends.
    EXPECT_EQ(FileInts(Sweep("volume.pos")).size(), 20u);
    EXPECT_EQ(FileInts(Sweep("volume.angle")).size(), 20u);

    // A second sweep without a new preparation runs and ends, storing nothing.
    const std::size_t mark = motor->lines().size();
    Command(kAcquire);
    FrameAt(0);
    // The sweep runs and counts its frames although no writer is open, so the acquisition
    // variables still change.
    EXPECT_EQ(Int("acqEnd"), 0);
    for (int k = 1; k < 20; ++k)
        FrameAt(400 * k);
    EXPECT_EQ(Int("acqEnd"), 1);
    EXPECT_EQ(LinesSince(mark).back(), "AMT,0,0");
    EXPECT_TRUE(FileBytes(Sweep("volume.3dd")) == frames);
    EXPECT_EQ(FileInts(Sweep("volume.pos")).size(), 20u);
}

TEST_F(BreastScanTest, RecordsWithoutAnImageCountButAddNothing)
{
    Start();
    // A step of 27 counts: 296 frames make the sweep.
    SetInt("fpv", 300);
    Command(kPrepare, 30);
    Command(kAcquire);
    ScriptedDisplay display;
    std::vector<int32_t> positions, angles;
    std::vector<unsigned char> frames;
    for (int k = 0; k < 296; ++k) {
        // Checked before frame k is handed over: at k = 0 the sweep is already commanded, but the
        // first frame is what clears "acqEnd".
        EXPECT_EQ(Int("acqEnd"), k == 0 ? 1 : 0) << k;
        display.withImage = k % 2 == 0;
        display.frame = k + 100;
        display.pixels.assign(8, static_cast<unsigned char>(k));
        motor->setPosition(27 * k);
        // Calls the frame handler on the test's own thread, bypassing the real display, which is
        // how a record without an image can be offered.
        strategy->OnNewImageFrameArrive(display);
        if (display.withImage) {
            positions.push_back(27 * k);
            // The stored angle is the frame counter modulo the reserved count: counter 100 with 3
            // gives 1. The last frame, k = 295, has no image, yet it completes the sweep.
            angles.push_back((k + 100) % 3);
            frames.insert(frames.end(), display.pixels.begin(), display.pixels.end());
        }
    }
    EXPECT_EQ(Int("acqEnd"), 1);
    EXPECT_EQ(FileInts(Sweep("volume.pos")), positions);
    EXPECT_EQ(FileInts(Sweep("volume.angle")), angles);
    EXPECT_TRUE(FileBytes(Sweep("volume.3dd")) == frames);
}

TEST_F(BreastScanTest, AFailedFileLeavesTheOtherTwoWhole)
{
    Start();
    // A folder where the positions should go: that stream fails at once.
    std::filesystem::create_directory(Sweep("volume.pos"));
    SetInt("fpv", 20);
    const auto log = LogLineCapture::during([&] { Command(kPrepare, 30); });
    EXPECT_EQ(linesWith(log, L"volume.pos").size(), 1u);
    Command(kAcquire);
    std::size_t frameBytes = 0;
    for (int k = 0; k < 20; ++k) {
        FrameAt(400 * k);
        frameBytes = Record(udtBPre).size();
    }
    EXPECT_EQ(Int("acqEnd"), 1);
    ASSERT_GT(frameBytes, 0u);
    EXPECT_EQ(std::filesystem::file_size(Sweep("volume.3dd")), 20 * frameBytes);
    EXPECT_EQ(FileInts(Sweep("volume.angle")), std::vector<int32_t>(20, 0));
    EXPECT_TRUE(std::filesystem::is_directory(Sweep("volume.pos")));
    EXPECT_TRUE(std::filesystem::is_empty(Sweep("volume.pos")));
}

TEST_F(BreastScanTest, ProbesOfOtherScannersLeaveTheFramePathIdle)
{
    Start();
    Command(kPrepare, 30);
    Command(kAcquire);
    // The probe changes after the sweep was commanded, so the frame path must check it for each
    // frame and not just at the start.
    setup.probe.m_dize = false;
    const std::size_t mark = motor->lines().size();
    FrameAt(0);
    FrameAt(40);
    EXPECT_EQ(LinesSince(mark), Lines{});
    // The motor stands at 40 by now; a frame path that ran would have published that.
    EXPECT_EQ(Int("position"), 0);
    EXPECT_EQ(Int("acqStart"), 0);
    Command(kForceStop);
    for (const char* name : kSweepFiles)
        EXPECT_EQ(std::filesystem::file_size(Sweep(name)), 0u) << name;
}

// The stop arrives on the strategy thread while the processing thread
// pushes frames: the frames stored before it are whole and in order.
TEST_F(BreastScanTest, ForceStopDuringPushesCompletesTheFiles)
{
    Start();
    // A frame before the sweep is needed to learn the record size that the waiting loop and the
    // file checks use.
    FrameAt(0);
    const std::size_t frameBytes = Record(udtBPre).size();
    ASSERT_GT(frameBytes, 0u);
    Command(kPrepare, 30);
    Command(kAcquire);
    std::atomic<bool> stop{false};
    // No ASSERT may stand between here and the join: it would return from the test, and destroying
    // a joinable std::thread terminates the process.
    std::thread acquisition([&] {
        const auto frame = echoes({{lines() / 2, 30}});
        for (short id = 1; !stop; ++id) {
            // The position moves on before the frame is written, so a later frame cannot read an
            // earlier position.
            motor->setPosition(40 * id);
            for (auto& ring : rings)
                ring->write(frame.data(), id);
            platform::named::setEvent(CDisplayCollection::GetDataReadyEventHandle());
            std::this_thread::sleep_for(1ms);
        }
    });
    // Frames reach the volume file one by one while the sweep runs.
    const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
    // Waits for three whole frames, or until the deadline; after a timeout the size checks below
    // report the failure.
    while (std::filesystem::file_size(Sweep("volume.3dd")) < 3 * frameBytes &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const std::size_t mark = motor->lines().size();
    Command(kForceStop);
    // Frames keep coming for a while after the stop, to show that late ones add nothing.
    std::this_thread::sleep_for(20ms);
    stop = true;
    // The thread must be gone before Frame() below, which writes to the same rings.
    acquisition.join();
    // Once the last frame has been through, nothing changes any more.
    Frame();
    const Lines sent = LinesSince(mark);
    // Position queries of the pushed frames mix with the stop's lines, so the stop is searched for
    // instead of comparing the whole list.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "AXM,0"), sent.end());

    const std::vector<int32_t> positions = FileInts(Sweep("volume.pos"));
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.size(), 200u);
    EXPECT_EQ(std::filesystem::file_size(Sweep("volume.3dd")), positions.size() * frameBytes);
    EXPECT_EQ(FileInts(Sweep("volume.angle")).size(), positions.size());
    // A frame path that lags behind the motor stores a frame per processed
    // frame, so a position may repeat, but never goes back.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GE(positions.size(), 3u);
    Frame();
    EXPECT_EQ(FileInts(Sweep("volume.pos")), positions);
}

} // namespace
