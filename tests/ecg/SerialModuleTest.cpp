#include "EcgTestBench.h"
#include "SerialEcgSimulator.h"
#include "ecg/ECGSerial.h"
#include "sysutil/CCircularBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <termios.h>

namespace {

using Clock = std::chrono::steady_clock;
using Mode = SerialEcgSimulator::Mode;

const wchar_t kHwOptions[] = L"System\\HW Options";
// The module gives a port this long to show that it holds the module. A
// port decided on before then was decided by what it sent, not by the wait.
constexpr long kDetectionMs = 1000;

long msSince(Clock::time_point start)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class SerialModuleTest : public ::testing::Test {
protected:
    // A simulator on the port, mapped in the port table.
    SerialEcgSimulator& attach(int port, Mode mode, int bytesPerSecond = 1000)
    {
        sims.push_back(std::make_unique<SerialEcgSimulator>(mode, bytesPerSecond));
        bench.mapPort(port, sims.back()->slavePath());
        return *sims.back();
    }

    EcgTestBench bench;
    std::vector<std::unique_ptr<SerialEcgSimulator>> sims;
};

TEST_F(SerialModuleTest, GreetingIsAnsweredAndTheModuleFoundAtOnce)
{
    SerialEcgSimulator& sim = attach(7, Mode::Greeting);
    LogCapture log;
    bool found = false;
    long elapsed = 0;
    std::vector<uint8_t> answer;
    termios line{};
    {
        CEcgLT module;
        const auto start = Clock::now();
        found = module.Connect(7);
        elapsed = msSince(start);
        EXPECT_TRUE(module.IsConnected());
        sim.waitReceived([](const std::vector<uint8_t>& r) { return r.size() >= 2; });
        answer = sim.received();
        sim.lineSettings(line);
    }
    const auto lines = log.stop();
    EXPECT_TRUE(found);
    EXPECT_LT(elapsed, kDetectionMs);
    EXPECT_EQ(answer, (std::vector<uint8_t>{0xF2, 0xF6}));
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
    EXPECT_EQ(countLines(lines, L"ECG located on port 7"), 1);
    EXPECT_EQ(EcgTestBench::profile(kHwOptions, L"ECGSerialPort", 0), 7);
}

TEST_F(SerialModuleTest, DataRateDecidesWhetherAStreamingPortIsTheModule)
{
    struct Case {
        int bytesPerSecond;
        bool found;
    };
    // The rate is judged from the first hundredth of a second on, when a
    // byte or two decide it: the slow module streams well above the floor so
    // that a late first byte on a loaded machine cannot tip it under.
    const Case cases[] = {{1000, true}, {400, true}, {40, false}};
    for (const auto& c : cases) {
        SerialEcgSimulator sim(Mode::Data, c.bytesPerSecond);
        bench.mapPort(5, sim.slavePath());
        CEcgLT module;
        const auto start = Clock::now();
        EXPECT_EQ(module.Connect(5), c.found) << c.bytesPerSecond << " bytes/s";
        EXPECT_LT(msSince(start), kDetectionMs) << c.bytesPerSecond << " bytes/s";
        EXPECT_EQ(module.IsConnected(), c.found);
        EXPECT_TRUE(sim.received().empty()) << "a streaming module is not answered";
    }
}

TEST_F(SerialModuleTest, SilentPortIsClosedAfterOneSecond)
{
    attach(4, Mode::Silent);
    CEcgLT module;
    const auto start = Clock::now();
    EXPECT_FALSE(module.Connect(4));
    EXPECT_GE(msSince(start), 1000);
    EXPECT_FALSE(module.IsConnected());
}

TEST_F(SerialModuleTest, PortArgumentSelectsTheCandidates)
{
    SerialEcgSimulator& stored = attach(9, Mode::Greeting);
    SerialEcgSimulator& first = attach(1, Mode::Greeting);
    SerialEcgSimulator& beyond = attach(25, Mode::Greeting);
    EcgTestBench::setProfile(kHwOptions, L"ECGSerialPort", 9);

    CEcgLT module;
    EXPECT_FALSE(module.Connect(25)) << "port 25 is no candidate";
    EXPECT_TRUE(module.Connect(0));
    EXPECT_TRUE(stored.waitReceived([](const std::vector<uint8_t>& r) { return r.size() == 2; }));
    EXPECT_TRUE(first.received().empty());

    CEcgLT other;
    EXPECT_TRUE(other.Connect(1));
    EXPECT_TRUE(first.waitReceived([](const std::vector<uint8_t>& r) { return r.size() == 2; }));
    EXPECT_EQ(stored.received().size(), 2u);
    EXPECT_TRUE(beyond.received().empty());
}

TEST_F(SerialModuleTest, SearchTriesTheStoredPortFirstThenOneToTwenty)
{
    SerialEcgSimulator& twelve = attach(12, Mode::Greeting);
    EcgTestBench::setProfile(kHwOptions, L"ECGSerialPort", 3); // nothing there
    CEcgLT module;
    EXPECT_TRUE(module.Connect(-1));
    EXPECT_EQ(module.GetPort(), 12);
    // The answer reaches the simulator's reader thread after Connect returns.
    EXPECT_TRUE(twelve.waitReceived(
        [](const std::vector<uint8_t>& r) { return std::find(r.begin(), r.end(), uint8_t{0xF2}) != r.end(); }));
    EXPECT_EQ(EcgTestBench::profile(kHwOptions, L"ECGSerialPort", 0), 12);
}

TEST_F(SerialModuleTest, PortsOfTheUsbModuleAndTheBreastScannerAreNeverOpened)
{
    const int usbPort = bench.addAdapter("EMI12", 0);
    const int scannerPort = bench.addAdapter("DIZE motor", 1);
    SerialEcgSimulator& usb = attach(usbPort, Mode::Greeting);
    SerialEcgSimulator& scanner = attach(scannerPort, Mode::Greeting);
    for (int port : {usbPort, scannerPort}) {
        EcgTestBench::setProfile(kHwOptions, L"ECGSerialPort", port);
        CEcgLT module;
        EXPECT_FALSE(module.Connect(0)) << port;
    }
    EXPECT_TRUE(usb.received().empty());
    EXPECT_TRUE(scanner.received().empty());
}

// The module, telling the test each time its reader has gone through the
// bytes it collected.
class ObservedModule : public CEcgLT {
public:
    ~ObservedModule() override { Close(false); }

    // The bytes the reader has handed on or dropped so far.
    unsigned long bytesTaken() const
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }
    // Waits until the reader has gone through at least that many bytes.
    bool waitTaken(unsigned long bytes) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGenerousWaitMs), [&] { return m_taken >= bytes; });
    }

protected:
    void Tokenize(CCircularBuffer& ring) override
    {
        const unsigned waiting = ring.GetNumValidBytes();
        CEcgLT::Tokenize(ring);
        const unsigned left = ring.GetNumValidBytes();
        {
            std::lock_guard lock(m_mutex);
            m_taken += waiting > left ? waiting - left : 0;
        }
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    unsigned long m_taken = 0;
};

class SerialDecodingTest : public SerialModuleTest {
protected:
    SerialDecodingTest()
        : sim(attach(7, Mode::Greeting))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(module.Connect(7));
        ASSERT_TRUE(sim.waitReceived([](const std::vector<uint8_t>& r) { return r.size() >= 2; }));
    }

    SerialEcgSimulator& sim;
    ObservedModule module;
    RecordedCallbacks recorded{module};
};

TEST_F(SerialDecodingTest, SamplesAndCommandPairsAreDecoded)
{
    ASSERT_TRUE(module.StartStreaming());
    sim.write({0xF2, 0x10, 0xF3, 0x60, 0xF4, 0x34, 0xF5, 0x12, 0xFB, 0x24, 0xFB, 0x23, 0x00, 0xEF,
               0xFD, 0x40, 0xFD, 0x80, 0xF6, 0x33});
    auto& recorder = EcgRecorder::instance();
    const std::vector<std::pair<int, int>> expected{
        {ECG_INFO_HEART_RATE, 0x70},         {ECG_INFO_ARRHYTHMIA, 0x1234},   {ECG_INFO_GAIN_LEAD, 2 * 65536 + 2},
        {ECG_INFO_GAIN_LEAD, 2 * 65536 + 4}, {ECG_INFO_CABLE_ERROR, 0},       {ECG_INFO_LEAD_ERROR, 0},
        {ECG_INFO_MODULE_INFO, 0x33}};
    // Samples are handed on after the messages of the same read.
    EXPECT_TRUE(recorder.waitFor(
        [&](const EcgRecorder& r) { return r.messages().size() >= expected.size() && r.samples().size() >= 6; }));
    EXPECT_EQ(recorder.messages(), expected);
    EXPECT_EQ(recorder.samples(), (std::vector<uint8_t>{255, 16, 0x80, 0x80, 0x80, 0x80}));
}

TEST_F(SerialDecodingTest, EchoIsAnsweredWhileStreaming)
{
    ASSERT_TRUE(module.StartStreaming());
    sim.write({0xF1});
    EXPECT_TRUE(sim.waitReceived([](const std::vector<uint8_t>& r) { return r.size() == 3 && r[2] == 0xF1; }));
}

TEST_F(SerialDecodingTest, WithTheStreamOffEverythingIsDropped)
{
    ASSERT_TRUE(module.StartStreaming());
    sim.write({0xF2, 0x10, 0x00});
    auto& recorder = EcgRecorder::instance();
    ASSERT_TRUE(recorder.waitFor([](const EcgRecorder& r) { return !r.samples().empty(); }));
    ASSERT_TRUE(module.StopStreaming());
    recorder.reset();
    const std::vector<uint8_t> dropped{0x01, 0x02, 0xF3, 0x60, 0xFD, 0x40};
    const unsigned long before = module.bytesTaken();
    sim.write(dropped);
    // The reader has gone through them with the stream off; a marker after
    // the stream is back on shows what came of them.
    ASSERT_TRUE(module.waitTaken(before + dropped.size()));
    ASSERT_TRUE(module.StartStreaming());
    sim.write({0x05});
    ASSERT_TRUE(recorder.waitFor([](const EcgRecorder& r) { return !r.samples().empty(); }));
    EXPECT_EQ(recorder.samples(), (std::vector<uint8_t>{250}));
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(SerialDecodingTest, GainAndLeadGoOutAsOneCommandPair)
{
    EXPECT_TRUE(module.SetGainLead(ECG_GAIN_1, ECG_LEAD_3));
    EXPECT_TRUE(sim.waitReceived([](const std::vector<uint8_t>& r) { return r.size() >= 4; }));
    EXPECT_EQ(sim.received(), (std::vector<uint8_t>{0xF2, 0xF6, 0xFD, 0x18}));

    EXPECT_FALSE(module.SetLead(static_cast<ecgLead>(7)));
    EXPECT_EQ(module.GetLead(), 7) << "refused values stay stored";
    // Nothing went out for it: the next command follows the first at once.
    EXPECT_TRUE(module.SetGainLead(ECG_GAIN_1, ECG_LEAD_1));
    EXPECT_TRUE(sim.waitReceived([](const std::vector<uint8_t>& r) { return r.size() >= 6; }));
    EXPECT_EQ(sim.received(), (std::vector<uint8_t>{0xF2, 0xF6, 0xFD, 0x18, 0xFD, 0x12}));
}

TEST_F(SerialDecodingTest, FixedAnswersOfTheSerialModule)
{
    EXPECT_EQ(module.GetVersion(), ECG_VERSION_SERIAL);
    EXPECT_FALSE(module.StartContactMeasurement());
    EXPECT_FALSE(module.StopContactMeasurement());
    EXPECT_FALSE(module.SetSampleRateCode(2));
    EXPECT_EQ(module.GetSampleRateCode(), 1);
    EXPECT_EQ(module.GetSampleRate(), -1);
    EXPECT_TRUE(module.Start());
    EXPECT_TRUE(module.IsStreaming());
}

} // namespace
