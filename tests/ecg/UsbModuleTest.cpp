#include "EcgTestBench.h"
#include "UsbEcgSimulator.h"
#include "ecg/ECGUSB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <termios.h>
#include <thread>

namespace {

class UsbModuleTest : public ::testing::Test {
protected:
    UsbModuleTest()
    {
        const int port = bench.addAdapter("EMI12", 0);
        bench.mapPort(port, sim.slavePath());
    }

    std::vector<uint16_t> commands() const
    {
        std::vector<uint16_t> all;
        for (const auto& f : sim.frames())
            all.push_back(f.command);
        return all;
    }

    EcgTestBench bench;
    UsbEcgSimulator sim;
};

using Clock = std::chrono::steady_clock;

long usbModuleTestMsSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST_F(UsbModuleTest, ConnectIdentifiesConfiguresAndStreams)
{
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    EXPECT_TRUE(module.IsConnected());

    termios line{};
    ASSERT_TRUE(sim.lineSettings(line));
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B230400));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);

    const auto frames = sim.frames();
    ASSERT_EQ(commands(), (std::vector<uint16_t>{0x0905, 0x0800, 0x0918, 0x0926, 0x0926, 0x0901}));
    EXPECT_EQ(frames[0].payload, (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(frames[1].payload, (std::vector<uint8_t>{0x00, 0x01}));
    EXPECT_EQ(frames[2].payload, (std::vector<uint8_t>{0x00, 0x2D, 0x31})) << "the default threshold 20000000";
    EXPECT_EQ(frames[3].payload, (std::vector<uint8_t>{0x01}));
    EXPECT_EQ(frames[4].payload, (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(frames[5].payload, (std::vector<uint8_t>{0x01, 0x0A}));
    EXPECT_EQ(sim.frameErrors(), 0);
    EXPECT_EQ(sim.sequenceErrors(), 0);
    EXPECT_EQ(module.GetSampleRate(), 10);
    EXPECT_EQ(module.GetSampleRateCode(), 3);

    RecordedCallbacks recorded(module);
    ASSERT_TRUE(module.StartStreaming());
    EXPECT_TRUE(sim.waitForFrame(0x0905, 0x01));
    auto& recorder = EcgRecorder::instance();
    EXPECT_TRUE(recorder.waitFor([](const EcgRecorder& r) { return r.samples().size() >= 20; }));
    EXPECT_TRUE(recorder.waitFor([](const EcgRecorder& r) { return r.hasMessage(ECG_INFO_HEART_RATE, 72); }));
    sim.sendRWave();
    EXPECT_TRUE(recorder.waitFor([](const EcgRecorder& r) { return r.hasMessage(ECG_INFO_R_WAVE, 0); }));

    const size_t sent = sim.frames().size();
    EXPECT_FALSE(module.StartStreaming()) << "already streaming";
    EXPECT_EQ(sim.frames().size(), sent);
    EXPECT_EQ(module.ReadRawData(nullptr, 0), 0);

    ASSERT_TRUE(module.StopStreaming());
    EXPECT_FALSE(module.IsStreaming());
    EXPECT_TRUE(sim.waitForFrame(0x0905, 0x00));
    EXPECT_EQ(sim.sequenceErrors(), 0);
}

TEST_F(UsbModuleTest, ConnectRefusesAnotherPortOrNoAdapter)
{
    CEcgCorscience module;
    EXPECT_FALSE(module.Connect(3));
    EXPECT_TRUE(sim.frames().empty());

    EcgTestBench empty; // no adapter listed at all
    EXPECT_FALSE(module.Connect(-1));
    EXPECT_FALSE(module.IsConnected());
}

TEST_F(UsbModuleTest, MissingAcknowledgementFailsAfter200Milliseconds)
{
    sim.silent = true;
    LogCapture log;
    bool connected = true;
    long elapsed = 0;
    {
        CEcgCorscience module;
        const auto start = Clock::now();
        connected = module.Connect(-1);
        elapsed = usbModuleTestMsSince(start);
        EXPECT_FALSE(module.IsConnected());
    }
    const auto lines = log.stop();
    EXPECT_FALSE(connected);
    EXPECT_GE(elapsed, 200);
    // The first command's time-out ends the connect: nothing more is tried.
    EXPECT_EQ(countLines(lines, L"SendCommand - Timeout waiting for acknowledgement 256"), 1);
    EXPECT_EQ(countLines(lines, L"Close (port 256) - Closing handle..."), 1);
}

TEST_F(UsbModuleTest, ContactDataIsAwaitedButNotRequired)
{
    struct Case {
        bool withheld;
        int timeoutLines;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        sim.withholdContactData = c.withheld;
        LogCapture log;
        bool connected = false;
        long elapsed = 0;
        {
            CEcgCorscience module;
            RecordedCallbacks recorded(module);
            const auto start = Clock::now();
            connected = module.Connect(-1);
            elapsed = usbModuleTestMsSince(start);
            // Data that follows the start's acknowledgement at once is measured too.
            EXPECT_EQ(EcgRecorder::instance().hasMessage(ECG_INFO_CONTACT_OK, 0), !c.withheld);
        }
        const auto lines = log.stop();
        EXPECT_TRUE(connected);
        // Data that comes ends the wait: only withheld data is waited for to
        // the end of the second.
        EXPECT_EQ(countLines(lines, L"ContactMeasurement - Timeout waiting for acknowledgement ECM data"),
                  c.timeoutLines);
        if (c.withheld) {
            EXPECT_GE(elapsed, 1000);
        }
    }
}

TEST_F(UsbModuleTest, RepliesSplitAcrossReadsAreJoined)
{
    sim.splitReplies = true;
    CEcgCorscience module;
    EXPECT_TRUE(module.Connect(-1));
}

TEST_F(UsbModuleTest, CorruptedRepliesAreDroppedAndFailTheConnect)
{
    sim.corruptReplies = true;
    LogCapture log;
    {
        CEcgCorscience module;
        EXPECT_FALSE(module.Connect(-1));
    }
    const auto lines = log.stop();
    EXPECT_EQ(countLines(lines, L"Packet CRC error: got "), 1);
}

TEST_F(UsbModuleTest, ThresholdWithFlagBytesIsEscapedBackWhole)
{
    // 0x00FDFCFE goes out as FE FC FD; the module's echo must escape all three.
    EcgTestBench::setProfile(L"System\\HW Options", L"ECGThreshold", 0x00FDFCFE);
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    EXPECT_EQ(sim.frames()[2].payload, (std::vector<uint8_t>{0xFE, 0xFC, 0xFD}));
}

TEST_F(UsbModuleTest, ModuleOfAnotherVersionIsRefused)
{
    sim.versionByte = 5;
    CEcgCorscience module;
    RecordedCallbacks recorded(module);
    EXPECT_FALSE(module.Connect(-1));
    EXPECT_TRUE(EcgRecorder::instance().hasMessage(ECG_INFO_MODULE_INFO, 5));
}

TEST_F(UsbModuleTest, StartRestartsTheStreamOnAWorkerThatDestructionAwaits)
{
    {
        CEcgCorscience module;
        ASSERT_TRUE(module.Connect(-1));
        RecordedCallbacks recorded(module);
        EXPECT_TRUE(module.Start());
        EXPECT_TRUE(module.Start()); // a worker runs: nothing more starts
        EXPECT_TRUE(EcgRecorder::instance().waitFor([](const EcgRecorder& r) { return !r.samples().empty(); }));
        EXPECT_TRUE(module.IsStreaming());
    }
    // Destroyed while a restart is still on its way.
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    EXPECT_TRUE(module.Start());
}

TEST_F(UsbModuleTest, CommandsFromTwoThreadsEachGetTheirOwnReply)
{
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    sim.replyDelayMs = 3;
    const unsigned char info[] = {0x00, 0x01};
    const unsigned char config[] = {0x01, 0x0A};
    std::atomic<int> failures{0};
    auto send = [&](uint16_t command, const unsigned char* payload, uint16_t reply) {
        for (int i = 0; i < 10; ++i)
            if (!module.SendCommand(command, payload, 2, reply, kGenerousWaitMs))
                ++failures;
    };
    std::thread a(send, 0x0800, info, 0x0100);
    std::thread b(send, 0x0901, config, 0x0701);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(sim.sequenceErrors(), 0);
}

TEST_F(UsbModuleTest, TooLongPayloadIsNotSent)
{
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    const size_t before = sim.received().size();
    const std::vector<unsigned char> payload(221, 0);
    EXPECT_FALSE(module.SendCommand(0x0800, payload.data(), 221, CEcgCorscience::kNoReply, 0));
    EXPECT_EQ(sim.received().size(), before);
}

// The weights as the module builds them, summed here in 64 bits.
int weightedLead(int value, unsigned ringIndex, bool blackman)
{
    int64_t total = 0;
    int64_t sum = 0;
    for (unsigned k = 0; k < 1000; ++k) {
        const double phase = 2.0 * std::numbers::pi * k / 999.0;
        const auto w = static_cast<int64_t>(
            65536.0 * (blackman ? 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase) : 0.54 - 0.46 * std::cos(phase)));
        sum += w;
        // Only ring slots 0 to 499 are ever written: the sample index runs modulo 1000.
        if ((ringIndex + 1000 - k) % 1000 < 500)
            total += value * w;
    }
    return static_cast<int>(total / sum);
}

TEST_F(UsbModuleTest, WeightedFiltersSumTheWholeRingWithoutOverflow)
{
    CEcgCorscience module;
    ASSERT_TRUE(module.Connect(-1));
    sim.silent = true; // no stream of its own: the test feeds the packets
    RecordedCallbacks recorded(module);
    ASSERT_TRUE(module.StartStreaming());
    module.SetGainLead(ECG_GAIN_2, ECG_LEAD_1);

    // 68 pairs per packet: A = 300 (03 2C), B = 0.
    std::vector<uint8_t> payload{0, 0, 66, 7, 0x80};
    for (int k = 0; k < 68; ++k)
        payload.insert(payload.end(), {0x03, 0x2C, 0x00});
    payload.insert(payload.end(), 4, 0);
    const auto frame = UsbEcgSimulator::plainFrame(0x0724, payload);

    int pairs = 0;
    for (bool blackman : {false, true}) {
        module.SetFilterType(blackman ? ECG_FILTER_BLACKMAN : ECG_FILTER_HAMMING);
        for (int i = 0; i < 10; ++i, pairs += 68)
            module.ProcessPacket(frame.data(), static_cast<unsigned>(frame.size()));
        const unsigned lastRingIndex = static_cast<unsigned>((2 * (pairs - 1)) % 1000 / 2);
        const int64_t y = 154 - ((static_cast<int64_t>(weightedLead(300, lastRingIndex, blackman)) * 7541) >> 15);
        EXPECT_EQ(EcgRecorder::instance().blocks().back().back(), static_cast<uint8_t>(std::clamp<int64_t>(y, 0, 255)))
            << (blackman ? "Blackman" : "Hamming");
    }
}

} // namespace
