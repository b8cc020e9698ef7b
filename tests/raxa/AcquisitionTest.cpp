#include "FrameRecorder.h"
#include "RaxaRig.h"

#include "hwdriver/KvzDriverBase.h"
#include "simulators/PciSimulatedAfeBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using raxa_test::FrameRecorder;
using raxa_test::RaxaRig;

// Started on a board of the module version, the linear probe selected and
// a sequence of 16 lines ended.
class RaxaAcquisition : public ::testing::Test {
protected:
    void start(int moduleVersion = 3, int dmaMebibytes = 16)
    {
        rig = std::make_unique<RaxaRig>(true, raxa_test::boardOf(moduleVersion));
        ASSERT_EQ(rig->init(moduleVersion, 0, kCineMebibytes, dmaMebibytes), 1);
        ASSERT_EQ(raxaSelectProbe(1), 1);
        ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
        ASSERT_EQ(raxaBeginSequence(), 1);
        for (int i = 0; i < 16; ++i) {
            raxaLineInfo out;
            ASSERT_EQ(raxaAddLine(raxaTestTransmitAt(8.0 * i), raxaTestReceiveAt(8.0 * i), &out), 1);
        }
        ASSERT_GT(raxaEndSequence(), 0);
        raxaSetCallback(&FrameRecorder::record, &recorder);
    }
    void TearDown() override
    {
        raxaStopImage();
        rig.reset();
    }
    static std::vector<int> upTo(int n)
    {
        std::vector<int> out(static_cast<size_t>(n));
        std::iota(out.begin(), out.end(), 0);
        return out;
    }

    static constexpr int kCineMebibytes = 4;
    std::unique_ptr<RaxaRig> rig;
    FrameRecorder recorder;
};

TEST_F(RaxaAcquisition, EveryCompletedFrameReachesTheCallbackInOrder)
{
    start();
    ASSERT_EQ(raxaRunImage(), 1);
    EXPECT_EQ(raxaIsImaging(), 1);
    // Running again while imaging changes nothing.
    EXPECT_EQ(raxaRunImage(), 0);
    constexpr int kPasses = 6;
    ASSERT_EQ(rig->board->runPasses(kPasses), static_cast<uint32_t>(kPasses));
    ASSERT_TRUE(recorder.waitFor(kPasses - 1));
    EXPECT_EQ(recorder.ids(), upTo(kPasses - 1));
    EXPECT_EQ(raxaGetCollectedFrameCount(), kPasses - 1);
    // The callback gets the ring's copies, which lie in the cine memory.
    const char* cine = raxaGetCineStart(0);
    ASSERT_NE(cine, nullptr);
    EXPECT_EQ(recorder.calls().front().data, cine);
    EXPECT_EQ(raxaGetCineStart(1), nullptr);
    EXPECT_EQ(raxaGetCineStart(-1), nullptr);

    EXPECT_EQ(raxaStopImage(), 1);
    EXPECT_EQ(raxaIsImaging(), 0);
    EXPECT_EQ(raxaStopImage(), 0);

    // A new run starts its cine afresh.
    ASSERT_EQ(raxaRunImage(), 1);
    ASSERT_EQ(rig->board->runPasses(3), 3u);
    ASSERT_TRUE(recorder.waitFor(kPasses - 1 + 2));
    EXPECT_EQ(raxaGetCollectedFrameCount(), 2);
}

// The DMA memory in MiB.
class RaxaCineCapacity : public RaxaAcquisition, public ::testing::WithParamInterface<int> {};

TEST_P(RaxaCineCapacity, TheMostFramesAreWhatTheCineMemoryHolds)
{
    start(3, GetParam());
    const int frameSize = raxaGetFrameSize();
    const int frames = raxaGetMaxFrameCount();
    ASSERT_GT(frameSize, 0);
    // Each frame of the ring carries a 6-byte record, and the ring keeps
    // one slot free.
    EXPECT_EQ(frames, kCineMebibytes * (1 << 20) / (frameSize + 6) - 1);
    ASSERT_EQ(raxaRunImage(), 1);
    ASSERT_EQ(rig->board->runPasses(4), 4u);
    ASSERT_TRUE(recorder.waitFor(3));
    ASSERT_EQ(raxaStopImage(), 1);
    EXPECT_LE(raxaGetCollectedFrameCount(), frames);
    // A research program reads that many frames from the cine start: all
    // of them lie in the cine memory.
    std::vector<char> copy(static_cast<size_t>(frames) * static_cast<size_t>(frameSize));
    std::memcpy(copy.data(), raxaGetCineStart(0), copy.size());
    EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + frameSize, recorder.calls().front().data));
}

INSTANTIATE_TEST_SUITE_P(DmaMebibytes, RaxaCineCapacity, ::testing::Values(16, 32));

TEST_F(RaxaAcquisition, AmplifierSettingsReachTheBoardAtEachRun)
{
    start(4);
    const simulators::PciSimulatedAfeBus& afes = rig->board->afeBus();
    ASSERT_EQ(raxaRunImage(), 1);
    // The fourth generation's default gain 10: gain / 10 in bits 13 and 14
    // of register 52, gain % 10 in bit 13 of 51; an integrator switched off
    // would set 0x1000 of 52 and 0x10 of 51.
    EXPECT_EQ(afes.afeRegister(0, 52) & 0x7000, 0x2000);
    EXPECT_EQ(afes.afeRegister(0, 51) & 0x2010, 0);
    ASSERT_EQ(raxaStopImage(), 1);

    raxaVCAInfo info{21, 4, 1600, 1, 0, 0, 0, 10};
    raxaSetVCAInfo(info);
    EXPECT_EQ(afes.afeRegister(0, 52) & 0x7000, 0x2000) << "nothing reaches the board before the run";
    ASSERT_EQ(raxaRunImage(), 1);
    EXPECT_EQ(afes.afeRegister(0, 52) & 0x7000, 0x4000);
    EXPECT_EQ(afes.afeRegister(0, 51) & 0x2010, 0x2000);
}

TEST_F(RaxaAcquisition, ARefusedRunSaysSoAndClosedHardwareStartsNothing)
{
    start();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    // A driver with acquisition switched off refuses to run.
    driver->setAcquisitionDisabled(true);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(raxaRunImage(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "runImage(): error starting pipeline\n");
    EXPECT_FALSE(rig->board->dmaRunning());

    driver->setAcquisitionDisabled(false);
    ASSERT_TRUE(driver->closeHW());
    EXPECT_EQ(raxaRunImage(), 1);
    EXPECT_EQ(raxaIsImaging(), 0);
    EXPECT_FALSE(rig->board->dmaRunning());
}

// Two callbacks, each of which knows its own user pointer: a call that
// pairs one with the other's pointer counts as torn.
struct RaxaCallbackPair {
    std::atomic<int> calls{0};
    std::atomic<int> torn{0};
};
RaxaCallbackPair raxaFirstPair;
RaxaCallbackPair raxaSecondPair;

void raxaFirstCallback(void* user, const char*, int)
{
    ++raxaFirstPair.calls;
    if (user != &raxaFirstPair)
        ++raxaFirstPair.torn;
}

void raxaSecondCallback(void* user, const char*, int)
{
    ++raxaSecondPair.calls;
    if (user != &raxaSecondPair)
        ++raxaSecondPair.torn;
}

TEST_F(RaxaAcquisition, TheCallbackAndItsPointerChangeTogetherWhileFramesArrive)
{
    start();
    ASSERT_EQ(raxaRunImage(), 1);
    raxaEnableSyncNotify(1);
    rig->board->setLocalInterrupt(true);
    std::atomic<bool> done{false};
    std::thread board([&] {
        rig->board->runPasses(30);
        done = true;
    });
    while (!done) {
        raxaSetCallback(&raxaFirstCallback, &raxaFirstPair);
        raxaSetCallback(&raxaSecondCallback, &raxaSecondPair);
    }
    board.join();
    raxaEnableSyncNotify(0);
    EXPECT_EQ(raxaStopImage(), 1);
    EXPECT_GT(raxaFirstPair.calls + raxaSecondPair.calls, 0);
    EXPECT_EQ(raxaFirstPair.torn, 0);
    EXPECT_EQ(raxaSecondPair.torn, 0);
}

TEST(RaxaAcquisitionWithoutSdk, CallsBeforeInitHaveNoEffect)
{
    RaxaRig rig;
    FrameRecorder recorder;
    raxaSetCallback(&FrameRecorder::record, &recorder);
    EXPECT_EQ(raxaRunImage(), 0);
    EXPECT_EQ(raxaStopImage(), 0);
    EXPECT_EQ(raxaGetCineStart(0), nullptr);
    EXPECT_EQ(raxaGetCollectedFrameCount(), 0);

    ASSERT_EQ(rig.init(), 1);
    ASSERT_EQ(raxaSelectProbe(1), 1);
    ASSERT_EQ(raxaAddTGCFixed(0.5), 1);
    ASSERT_EQ(raxaBeginSequence(), 1);
    raxaLineInfo out;
    ASSERT_EQ(raxaAddLine(raxaTestTransmitAt(0), raxaTestReceiveAt(0), &out), 1);
    ASSERT_GT(raxaEndSequence(), 0);
    EXPECT_EQ(raxaGetCollectedFrameCount(), 0);
    ASSERT_EQ(raxaRunImage(), 1);
    ASSERT_EQ(rig.board->runPasses(4), 4u);
    // The callback set before start-up was not kept: a second, set now,
    // sees the frames the first never does.
    FrameRecorder later;
    raxaSetCallback(&FrameRecorder::record, &later);
    ASSERT_EQ(rig.board->runPasses(2), 2u);
    ASSERT_TRUE(later.waitFor(1));
    EXPECT_TRUE(recorder.calls().empty());
    EXPECT_EQ(raxaStopImage(), 1);
}

} // namespace
