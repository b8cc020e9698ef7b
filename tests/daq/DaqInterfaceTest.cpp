/*
 * Calls the exported daq functions on one simulated box that is already configured, and checks
 * return values, clamping, refused indices and the exact packets sent. The fixture gives the
 * library singleton a new kit for each test and clears the box's record after daqDriverInit, so a
 * test sees only its own transfers. Some tests set the state of slot 0 directly to stand in for a
 * download or a run.
 */
#include "BoxBench.h"

#include "daq/DaqLibrary.h"
#include "daq/daq.h"

namespace daqtest {
namespace {

class DaqInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library needs the kit, and the kit needs its box, before daqDriverInit looks for
        // devices.
        daq::DaqLibrary::instance().configure(kit, kSettle);
        box->configureAll();
        kit->plug(box);
        ASSERT_EQ(daqDriverInit(), 1);
        box->clearRecord();
    }
    // The library outlives the test, so it is handed an empty kit instead of keeping this test's
    // box.
    void TearDown() override { daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>()); }

    std::shared_ptr<platform::UsbSimulatedKit> kit = std::make_shared<platform::UsbSimulatedKit>();
    std::shared_ptr<Box> box = std::make_shared<Box>(Box::Version::V1_1, true);
};

TEST_F(DaqInterfaceTest, DataIndexMapsToProbeChannel)
{
    // The pairs inside 0 to 127 fit index / 8 + 16 * (index % 8): 33 gives 4 + 16 = 20. Indices
    // outside that range give 0.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 0}, {1, 16}, {8, 1}, {127, 127}, {128, 0}, {129, 0}, {-1, 0}, {33, 20}};
    for (const auto& [index, channel] : cases)
        EXPECT_EQ(daqDataIndexToChannelIndex(index), channel) << index;
}

TEST_F(DaqInterfaceTest, TimeGainPointsStayBetweenTheirNeighbours)
{
    // The outer points are set first because point 1 is clamped between them: 0.8 becomes 0.5 and
    // -0.2 becomes 0. A clamped value still counts as set, so the call returns true.
    ASSERT_TRUE(daqTgcSetX(2, 0.5f, 0));
    ASSERT_TRUE(daqTgcSetX(0, 0.0f, 0));
    ASSERT_TRUE(daqTgcSetX(1, 0.8f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetX(1, 0), 0.5f);
    ASSERT_TRUE(daqTgcSetX(1, -0.2f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetX(1, 0), 0.0f);
    ASSERT_TRUE(daqTgcSetX(2, 1.5f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetX(2, 0), 1.0f);

    // There are three points, 0 to 2. A refused index changes none of them and reads as 0.
    EXPECT_FALSE(daqTgcSetX(3, 0.3f, 0));
    EXPECT_FALSE(daqTgcSetX(-1, 0.3f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetX(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(daqTgcGetX(2, 0), 1.0f);

    ASSERT_TRUE(daqTgcSetY(0, 1.7f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetY(0, 0), 1.0f);
    ASSERT_TRUE(daqTgcSetY(0, -3.0f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetY(0, 0), 0.0f);
    // Y is held to 0 to 1 only, not to its neighbours: 0.95 stays although point 0 is at 0.
    ASSERT_TRUE(daqTgcSetY(1, 0.95f, 0));
    EXPECT_FLOAT_EQ(daqTgcGetY(1, 0), 0.95f);
    EXPECT_FALSE(daqTgcSetY(3, 0.5f, 0));
}

TEST_F(DaqInterfaceTest, TransferModeZeroReleasesTheChannelBuffers)
{
    EXPECT_EQ(daqTransferMode(1, 0), 1);
    EXPECT_EQ(daqGetDataPtr(0, 0), nullptr);  // nothing downloaded yet
    daq::DaqLibrary::instance().slot(0)->prepareChannelBuffers(2059);
    EXPECT_NE(daqGetDataPtr(0, 0), nullptr);
    EXPECT_NE(daqGetDataPtr(127, 0), nullptr);
    EXPECT_EQ(daqGetDataPtr(128, 0), nullptr);
    EXPECT_EQ(daqGetDataPtr(-1, 0), nullptr);

    EXPECT_EQ(daqTransferMode(0, 0), 0);
    EXPECT_EQ(daqGetDataPtr(0, 0), nullptr);
    // Going back to mode 1 does not bring the released buffers back; they have to be prepared
    // again.
    EXPECT_EQ(daqTransferMode(1, 0), 1);
    EXPECT_EQ(daqGetDataPtr(0, 0), nullptr);

    daq::DaqLibrary::instance().slot(0)->prepareChannelBuffers(64);
    daqReleaseMem(0);
    EXPECT_EQ(daqGetDataPtr(0, 0), nullptr);
}

TEST_F(DaqInterfaceTest, IndicesOutsideTheTableAreRefused)
{
    // The table has slots 0 to 3, so 4 is the first index past its end.
    for (const int32_t device : {-1, 4, 1000}) {
        SCOPED_TRACE(device);
        daqStopInit(device);
        daqStopDownload(device);
        daqSetCallback(nullptr, nullptr, device);
        daqReleaseMem(device);
        EXPECT_EQ(daqIsInitializing(device), 0);
        EXPECT_EQ(daqIsDownloading(device), 0);
        EXPECT_EQ(daqIsRunning(device), 0);
        EXPECT_EQ(daqSequenceIsProgrammed(device), 0);
        EXPECT_EQ(daqShutdown(device), daq::kDaqStatusDeviceGone);
        EXPECT_FALSE(daqTgcSetX(0, 0.5f, device));
        EXPECT_FALSE(daqTgcSetY(0, 0.5f, device));
        EXPECT_FLOAT_EQ(daqTgcGetX(0, device), 0.0f);
        // The refusal is -1 because 0 is a valid answer, the one given for mode 0.
        EXPECT_EQ(daqTransferMode(1, device), -1);
        EXPECT_EQ(daqGetDataPtr(0, device), nullptr);
        EXPECT_EQ(daqDoAdvanced(12, 0, 1, 2, 0, device), 0);
        EXPECT_DOUBLE_EQ(daqGetDeviceVersion(device), 0.0);
    }
    EXPECT_TRUE(box->transfers().empty());
}

TEST_F(DaqInterfaceTest, StopFlagsClearOnly)
{
    daq::DaqSlot* slot = daq::DaqLibrary::instance().slot(0);
    // Set by hand, since the stop calls only clear these flags and send nothing to the box.
    slot->initializing = 1;
    slot->downloading = 1;
    EXPECT_EQ(daqIsInitializing(0), 1);
    daqStopInit(0);
    daqStopDownload(0);
    EXPECT_EQ(daqIsInitializing(0), 0);
    EXPECT_EQ(daqIsDownloading(0), 0);
    EXPECT_TRUE(box->transfers().empty());
}

TEST_F(DaqInterfaceTest, ShutdownResetsTheFourPipes)
{
    EXPECT_EQ(daqShutdown(0), 0u);
    std::vector<uint8_t> pipes;
    for (const auto& t : box->transfers())
        pipes.push_back(t.pipeReset ? t.pipe : 0);
    EXPECT_EQ(pipes, (Bytes{0x81, 0x01, 0x86, 0x02}));
    // The count starts at 1 with the next transfer, so the second reset fails and its error
    // becomes the result.
    box->failTransfer(2);
    EXPECT_EQ(daqShutdown(0), platform::kUsbIoError);
}

// One call and what it must do: the fourth argument and the device are 0 for all rows, and packets
// lists what pipe 0x01 receives, in order.
struct Advanced {
    int32_t operation;
    int32_t a1, a2, a3;
    int32_t result;
    std::vector<Bytes> packets;
};

TEST_F(DaqInterfaceTest, AdvancedOperationsSendTheirPackets)
{
    box->setMainRegister(0x123, 0xCAFE0042);
    box->setStatusByte(35, 0x5A);
    // In the 0x0B and 0x0C packets, bytes 5 to 7 hold the register and byte 8 the target. A write
    // adds the value with its high byte first: register 0x20, target 6 and 0x01020304 end in 0x20,
    // 6, 1, 2, 3, 4.
    const std::vector<Advanced> cases = {
        {3, 0, 0, 0, 1,
         {{0x0B, 0, 0, 0, 4, 0x00, 0x01, 0x06, 0, 0, 0, 0, 2},
          {0x0B, 0, 0, 0, 4, 0x00, 0x00, 0x05, 0, 0, 0, 0, 0},
          {0x0B, 0, 0, 0, 4, 0x00, 0x01, 0x06, 0, 0, 0, 0, 1},
          {0x0B, 0, 0, 0, 4, 0x00, 0x00, 0x05, 0, 0, 0, 0, 2}}},
        {4, 0, 0, 0, 1, {{0xA5, 0x55}}},
        {5, 0, 0, 0, 1,
         {{0xA2, 1, 8, 0x18}, {0xA2, 1, 8, 0x10}, {0xFF, 0x55, 0x55, 0x55}, {0xA2, 1, 34, 5}, {0xA3, 1, 23},
          {0xA2, 1, 34, 0}}},
        {6, 0, 0, 0, 1, {{0xA4, 0x55}}},
        {7, 0, 0, 0, 1, {{0xA2, 1, 8, 0x02}, {0xA2, 1, 8, 0x00}}},
        {8, 0, 0, 0, 1, {{0xA2, 1, 33, 0}, {0xA2, 1, 33, 1}}},
        {11, 0, 0x123, 0, static_cast<int32_t>(0xCAFE0042), {{0x0C, 0, 0, 0, 4, 0x00, 0x01, 0x23, 0}}},
        {11, 3, 0x10, 0, 0x8F, {{0x0C, 0, 0, 0, 4, 0x00, 0x00, 0x10, 3}}},  // lock status of a brought-up board
        {11, 18, 0x10, 0, -1, {}},  // the box takes no read of all boards at once
        {12, 6, 0x20, 0x01020304, 1, {{0x0B, 0, 0, 0, 4, 0x00, 0x00, 0x20, 6, 1, 2, 3, 4}}},
        {13, 35, 0, 0, 0x5A, {{0xA3, 1, 35}}},
        {14, 16, 1, 0, 1, {{0xA2, 1, 16, 1}}},
        {0x7F, 0, 0, 0, 0, {}},
        {15, 0, 0, 0, 0, {}},
        {-1, 0, 0, 0, 0, {}},
    };
    for (const Advanced& c : cases) {
        SCOPED_TRACE(c.operation);
        box->clearRecord();
        EXPECT_EQ(daqDoAdvanced(c.operation, c.a1, c.a2, c.a3, 0, 0), c.result);
        EXPECT_EQ(box->written(0x01), c.packets);
    }
    // The box keeps its state between rows, so the writes of operations 12 and 14 can be checked
    // here. Target 6 is receive board 1.
    EXPECT_EQ(box->receiveRegister(1, 0x20), 0x01020304u);
    EXPECT_EQ(box->configRegister(16), 1);
}

TEST_F(DaqInterfaceTest, RestartKeepsTheStartMode)
{
    // The start mode is added to both writes of register 0x106: 2 becomes 6 and 1 becomes 5. The
    // writes to register 5 do not change.
    daq::DaqLibrary::instance().slot(0)->startMode = 4;
    ASSERT_EQ(daqDoAdvanced(3, 0, 0, 0, 0, 0), 1);
    const auto packets = box->written(0x01);
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0][12], 6);
    EXPECT_EQ(packets[2][12], 5);
    EXPECT_EQ(box->mainRegister(0x106), 5u);
    EXPECT_EQ(box->mainRegister(5), 2u);
}

TEST_F(DaqInterfaceTest, FailedStepFailsTheOperation)
{
    box->failTransfer(1);
    EXPECT_EQ(daqDoAdvanced(7, 0, 0, 0, 0, 0), 0);
    // Operation 7 normally sends two packets. The failed first one counts as a transfer but not as
    // written.
    EXPECT_EQ(box->written(0x01).size(), 0u);  // the second line is not tried
    EXPECT_EQ(box->transfers().size(), 1u);
}

} // namespace
} // namespace daqtest
