#include "EcgTestBench.h"
#include "UsbEcgSimulator.h"
#include "ecg/ECGUSB.h"
#include "sysutil/CCircularBuffer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The module with its receive hook in reach and no port behind it.
class UsbDecodingUnderTest : public CEcgCorscience {
public:
    using CEcgCorscience::Tokenize;

    void feed(CCircularBuffer& ring, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(ring.Write(bytes.data(), static_cast<unsigned>(bytes.size())));
        Tokenize(ring);
    }
    void packet(uint16_t command, const std::vector<uint8_t>& payload)
    {
        const auto frame = UsbEcgSimulator::plainFrame(command, payload);
        ProcessPacket(frame.data(), static_cast<unsigned>(frame.size()));
    }
};

std::vector<uint8_t> infoFrame(uint8_t version)
{
    return UsbEcgSimulator::encodeFrame(1, 0x0100, {version, 220, 0, 20});
}

// A waveform payload: flags, the sample bytes, four unused bytes.
std::vector<uint8_t> waveform(const std::vector<uint8_t>& sampleBytes, uint8_t electrodes = 0x07, uint8_t flags = 0x80)
{
    std::vector<uint8_t> payload{0, 0, 66, electrodes, flags};
    // Room made first: GCC 12 misreads an insertion that grows a vector of a few bytes.
    payload.reserve(payload.size() + sampleBytes.size() + 4);
    payload.insert(payload.end(), sampleBytes.begin(), sampleBytes.end());
    payload.insert(payload.end(), 4, 0);
    return payload;
}

// One-byte samples: pair k carries a * k on channel A and b * k on channel B.
std::vector<uint8_t> pairs(int count, int a, int b)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < count; ++k) {
        bytes.push_back(static_cast<uint8_t>(2 * a * k));
        bytes.push_back(static_cast<uint8_t>(2 * b * k));
    }
    return bytes;
}

uint8_t scaled(int value, int amplitude = 7541)
{
    const int64_t y = 154 - ((static_cast<int64_t>(value) * amplitude) >> 15);
    return static_cast<uint8_t>(std::clamp<int64_t>(y, 0, 255));
}

class UsbFrameDecodingTest : public ::testing::Test {
protected:
    std::vector<std::pair<int, int>> moduleInfos() const
    {
        std::vector<std::pair<int, int>> infos;
        for (const auto& m : EcgRecorder::instance().messages())
            if (m.first == ECG_INFO_MODULE_INFO)
                infos.push_back(m);
        return infos;
    }
    // Streams without a port: the commands fail, the stream flag is set.
    void stream(int hw, int final, int cine, ecgLead lead)
    {
        ASSERT_TRUE(module.SetECGSamplingInfo(hw, final, cine));
        module.StartStreaming();
        ASSERT_TRUE(module.IsStreaming());
        module.SetGainLead(ECG_GAIN_2, lead);
    }

    EcgTestBench bench; // the commands read profile values
    UsbDecodingUnderTest module;
    RecordedCallbacks callbacks{module};
    CCircularBuffer ring{2048};
};

TEST_F(UsbFrameDecodingTest, EscapedFlagsInAPayloadArriveWhole)
{
    // FD, FC and FE travel as FE DD, FE DC and FE DE.
    for (uint8_t flag : {0xFD, 0xFC, 0xFE}) {
        const auto frame = infoFrame(flag);
        ASSERT_GT(frame.size(), 11u) << "the version byte must have been escaped";
        module.feed(ring, frame);
    }
    EXPECT_EQ(moduleInfos(), (std::vector<std::pair<int, int>>{{10, 0xFD}, {10, 0xFC}, {10, 0xFE}}));
    EXPECT_EQ(ring.GetNumValidBytes(), 0u);
}

TEST_F(UsbFrameDecodingTest, FramesAreCutOutOfAnyReadBoundary)
{
    // Garbage first, then two frames in one read and the start of a third.
    std::vector<uint8_t> bytes{0x11, 0x22, 0x33};
    for (uint8_t v : {6, 7})
        for (uint8_t b : infoFrame(v))
            bytes.push_back(b);
    const auto third = infoFrame(9);
    bytes.insert(bytes.end(), third.begin(), third.begin() + 4);

    LogCapture log;
    module.feed(ring, bytes);
    EXPECT_EQ(ring.GetNumValidBytes(), 4u); // the unfinished frame waits
    module.feed(ring, {third.begin() + 4, third.end()});
    const auto lines = log.stop();

    EXPECT_EQ(moduleInfos(), (std::vector<std::pair<int, int>>{{10, 6}, {10, 7}, {10, 9}}));
    EXPECT_EQ(ring.GetNumValidBytes(), 0u);
    EXPECT_EQ(countLines(lines, L"Packet"), 0) << "garbage before a start flag is skipped silently";
}

TEST_F(UsbFrameDecodingTest, NoiseWithoutEndFlagsDoesNotStallTheLine)
{
    // More noise than one read takes, then a frame: the frame starts inside
    // the first read (1020) or after it (1100).
    for (const size_t noise : {size_t{1020}, size_t{1100}}) {
        std::vector<uint8_t> bytes(noise, 0x11);
        const auto frame = infoFrame(6);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        module.feed(ring, bytes);
        module.Tokenize(ring);
        EXPECT_EQ(ring.GetNumValidBytes(), 0u) << noise;
    }
    EXPECT_EQ(moduleInfos(), (std::vector<std::pair<int, int>>{{10, 6}, {10, 6}}));
}

TEST_F(UsbFrameDecodingTest, BrokenFramesAreLoggedAndDropped)
{
    auto badCrc = UsbEcgSimulator::encodeFrame(2, 0x0100, {6, 220, 0, 20}, true);
    const uint16_t good = UsbEcgSimulator::crc(std::vector<uint8_t>{2, 0x00, 0x01, 6, 220, 0, 20}.data(), 7);
    const uint16_t got = good ^ 0x0101;

    LogCapture log;
    module.feed(ring, {0x01, 0x02, 0xFD});             // end flag without start
    module.feed(ring, {0xFC, 0x01, 0x00, 0x01, 0xFD}); // five bytes
    module.feed(ring, badCrc);
    const auto lines = log.stop();

    EXPECT_TRUE(moduleInfos().empty());
    EXPECT_EQ(countLines(lines, L"Packet missing start flag!"), 1);
    EXPECT_EQ(countLines(lines, L"Packet was too small, only 5 bytes!"), 1);
    EXPECT_EQ(countLines(lines, L"Packet CRC error: got " + std::to_wstring(got) + L", should get " +
                                    std::to_wstring(good) + L"!"),
              1);
    EXPECT_EQ(ring.GetNumValidBytes(), 0u);
}

TEST_F(UsbFrameDecodingTest, LeadOneTakesTheChannelASampleEveryDecimationPairs)
{
    stream(1000, 5000, 5000, ECG_LEAD_1); // decimation 5
    module.packet(0x0724, waveform(pairs(10, 2, -2)));
    const auto blocks = EcgRecorder::instance().blocks();
    ASSERT_EQ(blocks.size(), 1u);
    // Pairs 0 and 5, channel A: 0 and 10.
    EXPECT_EQ(blocks[0], (std::vector<uint8_t>{scaled(0), scaled(10)}));
}

TEST_F(UsbFrameDecodingTest, OtherLeadsAreFormedAtTheChannelBSample)
{
    struct Case {
        ecgLead lead;
        int pair5; // the lead value of pair 5 with A = 2k, B = -2k
    };
    const Case cases[] = {{ECG_LEAD_2, -10}, {ECG_LEAD_0, 20}, {ECG_LEAD_3, 15}};
    for (const auto& c : cases) {
        UsbDecodingUnderTest m;
        RecordedCallbacks recorded(m);
        ASSERT_TRUE(m.SetECGSamplingInfo(1000, 5000, 5000));
        m.StartStreaming();
        m.SetGainLead(ECG_GAIN_2, c.lead);
        m.packet(0x0724, waveform(pairs(10, 2, -2)));
        const auto blocks = EcgRecorder::instance().blocks();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0], (std::vector<uint8_t>{scaled(0), scaled(c.pair5)})) << "lead " << c.lead;
    }
}

TEST_F(UsbFrameDecodingTest, NegativeDecimationRepeatsEachValue)
{
    stream(1000, 500, 500, ECG_LEAD_1); // decimation -2
    module.packet(0x0724, waveform(pairs(10, 3, 0)));
    const auto out = EcgRecorder::instance().samples();
    // Pairs 0, 2, 4, 6, 8, each written three times.
    std::vector<uint8_t> expected;
    for (int k : {0, 2, 4, 6, 8})
        expected.insert(expected.end(), 3, scaled(3 * k));
    EXPECT_EQ(out, expected);
}

TEST_F(UsbFrameDecodingTest, TwoByteSamplesAndTheZeroLine)
{
    stream(1000, 1000, 1000, ECG_LEAD_1); // decimation 1
    // 0x03 0x10: (1 << 8) + 16 = 272; then a lone high byte at the end of the block: 256.
    module.packet(0x0724, waveform({0x03, 0x10, 0x00, 0x03}));
    const auto out = EcgRecorder::instance().samples();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], scaled(272));
    EXPECT_EQ(out[1], scaled(256));
    EXPECT_EQ(scaled(0), 154);
}

TEST_F(UsbFrameDecodingTest, PacketsWithoutSamplesGiveNothing)
{
    stream(1000, 1000, 1000, ECG_LEAD_1);
    module.packet(0x0724, waveform(pairs(4, 1, 1), 0x07, 0x00)); // bit 7 clear
    EXPECT_TRUE(EcgRecorder::instance().blocks().empty());
    EXPECT_TRUE(EcgRecorder::instance().messages().empty());

    LogCapture log;
    module.packet(0x0724, {0, 0, 66, 7, 0x80, 0, 0, 0}); // eight bytes
    const auto lines = log.stop();
    EXPECT_EQ(countLines(lines, L"Waveform data was too small, only 8 bytes!"), 1);
    EXPECT_TRUE(EcgRecorder::instance().blocks().empty());
}

TEST_F(UsbFrameDecodingTest, NothingIsDeliveredWithoutBothCallbacksOrTheStream)
{
    module.packet(0x0724, waveform(pairs(4, 1, 1))); // stream off
    stream(1000, 1000, 1000, ECG_LEAD_1);
    module.SetMessageCallback(nullptr);
    module.packet(0x0724, waveform(pairs(4, 1, 1)));
    EXPECT_TRUE(EcgRecorder::instance().blocks().empty());
    module.SetMessageCallback(&EcgRecorder::onMessage);
    module.packet(0x0724, waveform(pairs(4, 1, 1)));
    EXPECT_EQ(EcgRecorder::instance().blocks().size(), 1u);
}

// Five packets in a row give one status; a busy machine may stretch the row
// past the interval, and the test then allows the statuses that time held.
TEST_F(UsbFrameDecodingTest, StatusComesAtMostEvery250Milliseconds)
{
    using Status = std::vector<std::pair<int, int>>;
    stream(1000, 1000, 1000, ECG_LEAD_1);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        module.packet(0x0724, waveform(pairs(2, 1, 1), 0x07));
    const auto row = std::chrono::steady_clock::now() - start;
    const Status statuses = EcgRecorder::instance().messages();
    ASSERT_FALSE(statuses.empty());
    EXPECT_LE(statuses.size(), static_cast<size_t>(1 + row / std::chrono::milliseconds(250)))
        << "five packets in " << std::chrono::duration_cast<std::chrono::milliseconds>(row).count() << " ms";
    EXPECT_EQ(statuses, Status(statuses.size(), {ECG_INFO_HEART_RATE, 66}));
    EXPECT_EQ(EcgRecorder::instance().blocks().size(), 5u);

    // Each status after a wait longer than the interval comes.
    Status expected = statuses;
    std::this_thread::sleep_for(std::chrono::milliseconds(260));
    module.packet(0x0724, waveform(pairs(2, 1, 1), 0x05));
    expected.emplace_back(ECG_INFO_LEAD_ERROR, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(260));
    module.packet(0x0724, waveform(pairs(2, 1, 1), 0x00));
    expected.emplace_back(ECG_INFO_CABLE_ERROR, 0);
    EXPECT_EQ(EcgRecorder::instance().messages(), expected);
}

TEST_F(UsbFrameDecodingTest, ContactDataAndModuleReports)
{
    std::vector<uint8_t> contact(32, 0);
    for (uint8_t flags : {0x07, 0x02, 0x00}) {
        contact[0] = flags;
        module.packet(0x0726, contact);
    }
    module.packet(0x0772, {});
    LogCapture log;
    module.packet(0x0726, std::vector<uint8_t>(31, 7));
    module.packet(0x0300, {});
    module.packet(0x0400, {});
    const auto lines = log.stop();
    EXPECT_EQ(EcgRecorder::instance().messages(),
              (std::vector<std::pair<int, int>>{{ECG_INFO_CONTACT_OK, 0},
                                                {ECG_INFO_LEAD_ERROR, 0},
                                                {ECG_INFO_CABLE_ERROR, 0},
                                                {ECG_INFO_R_WAVE, 0}}));
    EXPECT_EQ(countLines(lines, L"ECG electrode contact measurement data packet was the wrong size, 31 bytes!"), 1);
    EXPECT_EQ(countLines(lines, L"ECG module returned CRC error!"), 1);
    EXPECT_EQ(countLines(lines, L"ECG module returned unknown command!"), 1);
}

TEST_F(UsbFrameDecodingTest, MovingAverageOverTwentyLeadValues)
{
    stream(1000, 1000, 1000, ECG_LEAD_1);
    module.SetFilterType(ECG_FILTER_MOVING_AVERAGE);
    // 30 pairs of A = 296 (two-byte samples 0x03 0x28) and B = 0.
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 30; ++k) {
        bytes.insert(bytes.end(), {0x03, 40});
        bytes.push_back(0x00);
    }
    module.packet(0x0724, waveform(bytes));
    const auto out = EcgRecorder::instance().samples();
    ASSERT_EQ(out.size(), 30u);
    EXPECT_EQ(out[0], scaled(296 / 20));
    EXPECT_EQ(out[19], scaled(296));
    EXPECT_EQ(out[29], scaled(296));
}

} // namespace
