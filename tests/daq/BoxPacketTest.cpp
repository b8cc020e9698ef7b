#include "BoxBench.h"

#include <atomic>

namespace daqtest {
namespace {

std::vector<Bytes> dataBlocks(const Box& box)
{
    return box.written(0x02);
}

TEST(BoxPacketTest, RegisterWriteIsThirteenBigEndianBytes)
{
    BoxBench bench;
    ASSERT_TRUE(bench.device().registerWrite(0, 0x000106, 0x12345678));
    EXPECT_EQ(bench.commands(),
              (std::vector<Bytes>{{0x0B, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x06, 0x00, 0x12, 0x34, 0x56, 0x78}}));
    EXPECT_EQ(bench.box->mainRegister(0x106), 0x12345678u);
}

TEST(BoxPacketTest, ByteModeSendsFourBytesLeastSignificantFirst)
{
    BoxBench bench;
    ASSERT_TRUE(bench.device().registerWrite(daq::kTargetBoard2, 0x10, 0xA1B2C3D4, true));
    EXPECT_EQ(bench.commands(), (std::vector<Bytes>{
                                    {0x0B, 0, 0, 0, 0x01, 0x00, 0x00, 0x10, 9, 0, 0, 0, 0xD4},
                                    {0x0B, 0, 0, 0, 0x01, 0x00, 0x00, 0x11, 9, 0, 0, 0, 0xC3},
                                    {0x0B, 0, 0, 0, 0x01, 0x00, 0x00, 0x12, 9, 0, 0, 0, 0xB2},
                                    {0x0B, 0, 0, 0, 0x01, 0x00, 0x00, 0x13, 9, 0, 0, 0, 0xA1},
                                }));
    EXPECT_EQ(bench.box->receiveRegister(2, 0x13), 0xA1u);

    bench.box->clearRecord();
    bench.box->failTransfer(2);
    EXPECT_FALSE(bench.device().registerWrite(daq::kTargetAllBoards, 0x10, 1, true));
    EXPECT_EQ(bench.box->transfers().size(), 2u);  // stops at the failed packet
}

TEST(BoxPacketTest, RegisterReadIsBigEndianUnlessAsked)
{
    BoxBench bench;
    bench.box->setMainRegister(0x367, 0x11223344);
    uint32_t value = 0;
    ASSERT_TRUE(bench.device().registerRead(0, 0x367, value));
    EXPECT_EQ(value, 0x11223344u);
    ASSERT_TRUE(bench.device().registerRead(0, 0x367, value, true));
    EXPECT_EQ(value, 0x44332211u);
    EXPECT_EQ(bench.commands()[0], (Bytes{0x0C, 0, 0, 0, 4, 0x00, 0x03, 0x67, 0}));
}

TEST(BoxPacketTest, StatusByteIsReadWithControllerCommand)
{
    BoxBench bench;
    bench.box->setStatusByte(34, 0xF2);
    uint8_t value = 0;
    ASSERT_TRUE(bench.device().statusByte(34, value));
    EXPECT_EQ(value, 0xF2);
    EXPECT_EQ(bench.commands(), (std::vector<Bytes>{{0xA3, 0x01, 34}}));
}

TEST(BoxPacketTest, ReplyWithAnotherCodeOrLengthFailsTheRead)
{
    BoxBench bench;
    const uint8_t none = 0;
    ASSERT_TRUE(bench.device().controllerCommand(0xB0, &none, 0));  // replies AB 00 00 BB after B0
    uint8_t reply[4] = {};
    EXPECT_FALSE(bench.device().readReply(0xA3, reply, 4, 1000));
    ASSERT_TRUE(bench.device().controllerCommand(0xB0, &none, 0));
    EXPECT_FALSE(bench.device().readReply(0xB0, reply, 3, 1000));
    ASSERT_TRUE(bench.device().controllerExchange(0xB0, nullptr, 0, reply, 4, 1000));
    EXPECT_EQ(Bytes(reply, reply + 4), (Bytes{0xAB, 0x00, 0x00, 0xBB}));
}

TEST(BoxPacketTest, ShortBlockWriteAnnouncesWholeWords)
{
    BoxBench bench;
    bench.giveMemory(6);
    const Bytes data = {1, 2, 3, 4, 5};
    ASSERT_TRUE(bench.device().blockWrite(daq::kTargetGainMemory, 0x000010, data.data(), data.size()));
    EXPECT_EQ(bench.commands(), (std::vector<Bytes>{{0x09, 0, 0, 0, 8, 0x00, 0x00, 0x10, 2}}));
    const auto blocks = dataBlocks(*bench.box);
    ASSERT_EQ(blocks.size(), 1u);
    Bytes expected(512, 0);
    std::copy(data.begin(), data.end(), expected.begin());
    EXPECT_EQ(blocks[0], expected);
}

TEST(BoxPacketTest, LongBlockWriteGoesInPaddedBlocksAfterThePacket)
{
    BoxBench bench;
    bench.giveMemory(9);
    const Bytes data = pattern(1300);
    ASSERT_TRUE(bench.device().blockWrite(daq::kTargetSequenceMemory, 0, data.data(), data.size()));
    std::vector<uint8_t> order;
    for (const auto& t : bench.box->transfers())
        order.push_back(t.pipe);
    EXPECT_EQ(order, (Bytes{0x02, 0x01, 0x02, 0x02}));
    const auto blocks = dataBlocks(*bench.box);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(std::equal(blocks[2].begin(), blocks[2].begin() + 276, data.begin() + 1024));
    EXPECT_TRUE(std::all_of(blocks[2].begin() + 276, blocks[2].end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(bench.box->memory(1), data);
    EXPECT_EQ(bench.commands()[0], (Bytes{0x09, 0x00, 0x00, 0x05, 0x14, 0, 0, 0, 1}));
}

struct ProgressLog {
    std::vector<int32_t> values;
    std::vector<ECallbackSources> sources;
    std::atomic<uint8_t>* clearOnFirst = nullptr;
};

void recordProgress(void* user, int32_t value, ECallbackSources source)
{
    auto* log = static_cast<ProgressLog*>(user);
    log->values.push_back(value);
    log->sources.push_back(source);
    if (log->clearOnFirst)
        *log->clearOnFirst = 0;
}

TEST(BoxPacketTest, ReceiveBitstreamReportsProgressAndStopsWhenInitializingEnds)
{
    BoxBench bench;
    std::atomic<uint8_t> startMode{0};
    std::atomic<uint8_t> initializing{1};
    daq::DaqDevice device = bench.device();
    device.setSlotFlags(&startMode, &initializing);
    ProgressLog log;
    device.setCallback(&recordProgress, &log);
    const Bytes data = pattern(1300);
    ASSERT_TRUE(device.blockWrite(daq::kTargetRxBitstream, 0, data.data(), data.size()));
    EXPECT_EQ(log.values, (std::vector<int32_t>{49 + 50 * 1024 / 1300, 99}));
    EXPECT_EQ(log.sources, (std::vector<ECallbackSources>{eCallbackUpload, eCallbackUpload}));

    // Other targets report nothing.
    log.values.clear();
    bench.giveMemory(6);
    ASSERT_TRUE(device.blockWrite(daq::kTargetGainMemory, 0, data.data(), data.size()));
    EXPECT_TRUE(log.values.empty());

    bench.box->clearRecord();
    log.clearOnFirst = &initializing;
    EXPECT_FALSE(device.blockWrite(daq::kTargetRxBitstream, 0, data.data(), data.size()));
    EXPECT_EQ(dataBlocks(*bench.box).size(), 2u);
}

TEST(BoxPacketTest, ControllerCommandTakesAtMost62DataBytes)
{
    BoxBench bench;
    const Bytes data = pattern(63);
    EXPECT_FALSE(bench.device().controllerCommand(0xA1, data.data(), 63));
    EXPECT_TRUE(bench.box->transfers().empty());
    ASSERT_TRUE(bench.device().controllerCommand(0xA1, data.data(), 62));
    Bytes expected = {0xA1, 62};
    expected.insert(expected.end(), data.begin(), data.begin() + 62);
    EXPECT_EQ(bench.commands(), std::vector<Bytes>{expected});
    ASSERT_TRUE(bench.device().controllerCommand(0xA9, nullptr, 0));
    EXPECT_EQ(bench.commands().back(), (Bytes{0xA9, 0x55}));
}

TEST(BoxPacketTest, ControlLinesAreTheirPackets)
{
    BoxBench bench;
    const std::vector<Bytes> expected = {
        {0xA4, 0x55}, {0xA2, 1, 8, 0x02}, {0xA2, 1, 8, 0x00}, {0xA2, 1, 8, 0x64},
        {0xA2, 1, 8, 0x10}, {0xA2, 1, 33, 0}, {0xA2, 1, 33, 1}, {0xA2, 1, 8, 0x18},
    };
    for (int line = 0; line < 8; ++line)
        EXPECT_TRUE(bench.device().control(line)) << line;
    EXPECT_FALSE(bench.device().control(8));
    EXPECT_FALSE(bench.device().control(-1));
    EXPECT_EQ(bench.commands(), expected);
}

TEST(BoxPacketTest, StreamBlockSizeFollowsDivisorAndBoards)
{
    struct Case {
        int divisor, boards;
        uint32_t size;
    };
    for (const Case c : {Case{15, 2, 1024}, Case{10, 4, 8192}, Case{15, 1, 512}, Case{20, 1, 0}}) {
        SCOPED_TRACE(c.divisor * 10 + c.boards);
        BoxBench bench;
        daq::DaqDevice device = bench.device();
        uint32_t size = 0;
        EXPECT_EQ(device.startStream(c.divisor, c.boards, size, true), c.size != 0);
        EXPECT_EQ(size, c.size);
        if (c.size == 0) {
            EXPECT_TRUE(bench.box->transfers().empty());
            continue;
        }
        EXPECT_EQ(device.streamBlockSize(), c.size);
        const auto transfers = bench.box->transfers();
        ASSERT_FALSE(transfers.empty());
        EXPECT_TRUE(transfers[0].pipeReset);
        EXPECT_EQ(transfers[0].pipe, 0x86);
        EXPECT_EQ(bench.commands(), (std::vector<Bytes>{{0x0D, 0x55, 0x55, 0x55}}));
        EXPECT_TRUE(device.stopStream());
    }
}

TEST(BoxPacketTest, StreamReadsGiveTheBoxData)
{
    BoxBench bench;
    daq::DaqDevice device = bench.device();
    uint32_t size = 0;
    ASSERT_TRUE(device.startStream(15, 2, size, true));
    const Bytes data = pattern(1500);
    bench.box->queueStreamData(data);
    Bytes received;
    Bytes buffer(size);
    while (received.size() < data.size()) {
        uint32_t count = 0;
        ASSERT_TRUE(device.readStream(buffer.data(), count));
        ASSERT_LE(count, size);
        received.insert(received.end(), buffer.begin(), buffer.begin() + count);
    }
    EXPECT_EQ(received, data);
    EXPECT_TRUE(device.stopStream());
    uint32_t count = 0;
    EXPECT_FALSE(device.readStream(buffer.data(), count));
}

TEST(BoxPacketTest, DrainReadsWhileDataIsPendingAndStopsAtAShortBlock)
{
    BoxBench bench;
    bench.box->queueStreamData(pattern(512 * 2 + 100));
    ASSERT_TRUE(bench.device().drain());
    EXPECT_EQ(bench.box->pendingStreamBytes(), 0u);
    std::vector<uint32_t> reads;
    for (const auto& t : bench.box->transfers()) {
        if (t.pipe == 0x86 && t.read)
            reads.push_back(static_cast<uint32_t>(t.data.size()));
    }
    EXPECT_EQ(reads, (std::vector<uint32_t>{512, 512, 100}));
    const auto commands = bench.commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[0], (Bytes{0xA2, 1, 8, 0x18}));
    EXPECT_EQ(commands[1], (Bytes{0xA2, 1, 8, 0x10}));
    EXPECT_EQ(commands[2], (Bytes{0xFF, 0x55, 0x55, 0x55}));
    EXPECT_EQ(commands[3], (Bytes{0xA2, 1, 34, 5}));
    EXPECT_EQ(commands.back(), (Bytes{0xA2, 1, 34, 0}));
    EXPECT_EQ(bench.box->drainMarkers(), 1u);
}

TEST(BoxPacketTest, FullAndEmptyFlagsComeFromTheStatusBytes)
{
    BoxBench bench;
    bench.box->setStatusByte(35, 0xA5);  // full: boards 0 and 2; empty: boards 1 and 3
    std::array<bool, 4> flags{};
    ASSERT_TRUE(bench.device().buffersFull(flags));
    EXPECT_EQ(flags, (std::array<bool, 4>{true, false, true, false}));
    bench.box->clearRecord();
    ASSERT_TRUE(bench.device().buffersEmpty(flags));
    EXPECT_EQ(flags, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(bench.commands(), (std::vector<Bytes>{{0xA2, 1, 34, 5}, {0xA3, 1, 23}, {0xA3, 1, 35}, {0xA2, 1, 34, 0}}));

    bench.box->setStatusByte(23, 0x08);  // data still pending in the controller
    ASSERT_TRUE(bench.device().buffersEmpty(flags));
    EXPECT_EQ(flags, (std::array<bool, 4>{false, false, false, false}));
}

} // namespace
} // namespace daqtest
