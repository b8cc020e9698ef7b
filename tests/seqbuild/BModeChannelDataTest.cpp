/*
 * Runs the B-mode sequencer with a simulated channel-data box attached and checks what the box
 * adds to a frame, to the cine blocks and to the box's own settings. The fixture plugs the box in
 * and links it to the sequencer; the tests then change variables, call createB and sequence.
 * Variables are set before UpdateSequencing, which reads them. Some tests call a single sequencer
 * step directly on values they have written into it.
 */
#include "BModeRig.h"

#include "daq/BoxBench.h"
#include "daq/DaqSlot.h"
#include "seqbuild/DAQSequencer.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/CineBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A B-mode sequence with a simulated channel-data box beside it, the box's
// plane waves synchronised into every frame.
class BModeChannelDataTest : public seqbuild_test::BModeRig {
protected:
    // The order matters: the library gets the simulated kit and the box is plugged in before
    // daqDriverInit looks for it, and the link is enabled before any test sequences. Sync mode 3
    // is the default for these tests; a test that wants another mode overrides it.
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        daq::DaqLibrary::instance().configure(usbKit, daqtest::kSettle, 0.0);
        box->configureAll();
        usbKit->plug(box);
        ASSERT_EQ(daqDriverInit(), 1);
        link.m_enabled = true;
        seq.setDAQSequencer(&link);
        setInt("daqSyncMode", 3);
    }
    // The library is a single instance shared by all tests, so it is given a fresh kit without a
    // box; otherwise this test's box would carry over into the next one.
    void TearDown() override
    {
        daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>());
        seqbuild_test::BModeRig::TearDown();
    }

    static daq::DaqSlot& slot() { return *daq::DaqLibrary::instance().slot(0); }
    size_t count(LineType type) const
    {
        return static_cast<size_t>(std::count_if(seq.m_raylines.begin(), seq.m_raylines.end(),
                                                 [type](const SeqRLPrms& r) { return r.lineType == type; }));
    }
    // Bits 12 to 15 of a shoot's index hold its line type: an index of 0x3005 gives (0x3005 >> 12)
    // & 0xF = 3.
    bool hasShoot(LineType type) const
    {
        const auto& shoots = seq.m_shootTable->getShoots();
        return std::any_of(shoots.begin(), shoots.end(), [type](const ShootTable::ShootItem& item) {
            return ((item.shoot.getShootInfo().index >> 12) & 0xF) == static_cast<int32_t>(type);
        });
    }

    std::shared_ptr<platform::UsbSimulatedKit> usbKit = std::make_shared<platform::UsbSimulatedKit>();
    std::shared_ptr<daqtest::Box> box = std::make_shared<daqtest::Box>(daqtest::Box::Version::V1_0, true);
    DAQSequencer link;
};

TEST_F(BModeChannelDataTest, BoxIsProgrammedAndFittedToTheCine)
{
    setInt("daqRLP_sampling", 80);
    setInt("daqRLP_decimation", 2);
    createB();
    // A non-zero start value, so that the 0 expected below shows the count was reset.
    link.m_frameCount = 9;
    ASSERT_TRUE(seq.UpdateSequencing(true));
    // 80 with a decimation of 2 is folded into a plain rate of 40 with no decimation left.
    EXPECT_EQ(seq.m_daqRaylineParams.sampling, 40);
    EXPECT_EQ(seq.m_daqRaylineParams.decimation, 0);
    EXPECT_EQ(link.m_frameCount, 0);
    EXPECT_EQ(slot().programmed.load(), 1);
    EXPECT_EQ(slot().transferMode, 1);

    // 40 samples per us over 40 mm and back at 1540 m/s: 2077 per plane
    // wave; the box memory takes the whole cine's worth in a power of two.
    const int frames = static_cast<int>(seq.GetBlockByType(udtRF, 0)->GetMaxFrames());
    ASSERT_GT(frames, 0);
    // The path is 80 mm, which takes 51.95 us, and at 40 samples per us that truncates to 2077.
    // The factor 4 is the number of plane waves per frame. The arithmetic is 64-bit because a long
    // cine could overflow an int.
    const int64_t total = int64_t{4} * frames * 2077 * 256;
    // Finds the smallest e with 2^e above the total. For 10 frames the total is 21268480, so e is
    // 25, the divisor 34 - 25 = 9, and the samples 33554432 / 10240 = 3276. Rounding up to a power
    // of two means numSamples never falls below 2077.
    int e = 1;
    while ((int64_t{1} << e) <= total)
        ++e;
    EXPECT_EQ(seq.m_daqSequenceParams.divisor, 34 - e);
    EXPECT_EQ(seq.m_daqRaylineParams.numSamples, static_cast<int>((int64_t{1} << e) / (total / 2077)));
    // The fitted values are also written back to the variables, not just kept in the sequencer.
    EXPECT_EQ(Value("daqRLP_numSamples"), seq.m_daqRaylineParams.numSamples);
    EXPECT_EQ(Value("daqSqP_divisor"), seq.m_daqSequenceParams.divisor);
}

TEST_F(BModeChannelDataTest, SynchronisedPlaneWavesCloseEveryFrame)
{
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    ASSERT_EQ(seq.m_raylines.size(), 128u + 4);
    for (size_t i = 128; i < seq.m_raylines.size(); ++i) {
        const SeqRLPrms& r = seq.m_raylines[i];
        EXPECT_EQ(r.lineType, LineDAQ);
        // 40000000 ticks of 25 ns make a second, so a rate of 5000 per second gives 8000 ticks, or
        // 200 us, per plane wave.
        EXPECT_EQ(r.lineDuration, 40000000 / 5000);
        EXPECT_EQ(r.sync, 1);
        EXPECT_EQ(r.txId, seq.FindShoot(0, LineDAQ, 0, 0, nullptr, 0));
    }
    EXPECT_EQ(seq.m_raylines[0].sync, 0);
    EXPECT_TRUE(hasShoot(LineDAQ));
    // The four plane waves share one transmit, so they add a single focus to the 128 of the image
    // lines.
    EXPECT_EQ(seq.m_focusTable->getFocusCount(), 129);
    // The plane waves do not slow the reported frame rate.
    EXPECT_DOUBLE_EQ(seq.GetFR(false), 1e9 / (25.0 * 128 * 2986));
    const DataBlock* block = seq.DataBlockByType(udtDAQRF, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetNumLines(), 128u);
    // Laid out with the samples read; the fit to the cine follows the layout.
    EXPECT_EQ(block->GetLineSize(), 2u * 1024);
    EXPECT_EQ(block->GetGroup(), 5u);
}

TEST_F(BModeChannelDataTest, SyncModeTwoAddsNothingToTheFrame)
{
    setInt("daqSyncMode", 2);
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    EXPECT_EQ(seq.m_raylines.size(), 128u);
    EXPECT_EQ(count(LineDAQ), 0u);
    EXPECT_FALSE(hasShoot(LineDAQ));
    EXPECT_EQ(seq.m_focusTable->getFocusCount(), 128);
}

TEST_F(BModeChannelDataTest, TransferModeMakesNoChannelDataBlock)
{
    setInt("daqTransferMode", 1);
    link.m_transferMode = true;
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    EXPECT_EQ(seq.DataBlockByType(udtDAQRF, 0), nullptr);
    EXPECT_EQ(slot().transferMode, 0);
}

// Calls SetupDAQDatablock directly. The two parameters are set after read(), which would overwrite
// them. The result agrees with the cine fit above: 2^(34 - 15) = 524288 holds 1024 * 256 = 262144
// twice, hence two frames.
TEST_F(BModeChannelDataTest, ChannelDataBlockHoldsWhatTheDivisorLeaves)
{
    createB();
    read();
    seq.m_daqRaylineParams.numSamples = 1024;
    seq.m_daqSequenceParams.divisor = 15;
    ASSERT_TRUE(seq.SetupDAQDatablock(0));
    EXPECT_EQ(seq.DataBlockByType(udtDAQRF, 0)->GetFramesPerSequence(), 2u);
    EXPECT_EQ(seq.DataBlockByType(udtDAQRF, 0)->GetLineSize(), 2048u);
}

TEST_F(BModeChannelDataTest, UndefinedRatesAndDepthsAreRefused)
{
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    const int samples = seq.m_daqRaylineParams.numSamples;
    const int divisor = seq.m_daqSequenceParams.divisor;
    seq.m_imageDepth = 0;
    EXPECT_FALSE(seq.SyncDAQCine());
    // The depth is restored so that the second refusal can only come from the missing plane waves.
    seq.m_imageDepth = 40000;
    seq.m_daqPlaneWaves = 0;
    EXPECT_FALSE(seq.SyncDAQCine());
    // A refused fit must leave the earlier parameters untouched.
    EXPECT_EQ(seq.m_daqRaylineParams.numSamples, samples);
    EXPECT_EQ(seq.m_daqSequenceParams.divisor, divisor);

    std::vector<SeqRLPrms> records;
    // The line duration is derived by dividing by this rate, so at zero no record may be added.
    seq.m_daqPRF = 0;
    seq.AddDAQLine(records);
    EXPECT_TRUE(records.empty());
}

} // namespace
