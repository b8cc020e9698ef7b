/*
 * Checks the small-animal monitor and the CEcgDaqReader beneath it: block sizes, conversion of
 * volts to bytes, channel gains, window limits and restarts. The fixture installs a board with a
 * repeating voltage pattern, and EcgRecorder collects the blocks, which arrive on another thread,
 * so tests wait for one before they check. Two further tests do without the fixture: one runs with
 * no board, the other with a board advanced by hand, which fixes exactly when the end of a ring
 * passes between two polls.
 */
#include "EcgTestBench.h"
#include "ecg/ECGMouseMonitor.h"
#include "simulators/AnalogInputSimulated.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using platform::AnalogInput;
using platform::SimulatedAnalogBoard;

namespace {

// Eight volts that repeat along the ring, so every lap writes the same values.
const double kPattern[] = {0.0, 10.0, -10.0, 20.0, -20.0, 5.0, 2.5, -5.0};
// Each byte is (10 - volts) * 12.7, cut to a whole number and held within 0 to 255. So 5 V gives
// 63.5 and thus 63, while 20 V gives -127 and thus 0, and -20 V gives 381 and thus 255.
const uint8_t kPatternBytes[] = {127, 0, 254, 0, 255, 63, 95, 190};

double patternVolts(int, long n)
{
    // The ring lengths used here are multiples of 64 and so of 8. Sample 64, the first of a second
    // lap in a 64-sample ring, therefore starts at entry 0 again.
    return kPattern[n % 8];
}

class MouseMonitorTest : public ::testing::Test {
protected:
    // The board member is initialized before this body runs, so there is a board to install.
    // Monitors are locals of the test bodies and are gone before the destructor removes it.
    MouseMonitorTest() { AnalogInput::installBoard(0, board); }
    ~MouseMonitorTest() override { AnalogInput::installBoard(0, nullptr); }

    std::shared_ptr<SimulatedAnalogBoard> board = std::make_shared<SimulatedAnalogBoard>(&patternVolts);
};

TEST_F(MouseMonitorTest, BlocksOfFiftyMillisecondsAtEachRate)
{
    struct Case {
        int code, rate, block;
    };
    // A block is 50 ms of samples taken up to a multiple of 64: 500 per second gives 25 and so 64,
    // 2000 gives 100 and so 128, 4000 gives 200 and so 256. Code 7 is kept as set but runs at
    // 4000, like code 3.
    const Case cases[] = {{0, 500, 64}, {1, 1000, 64}, {2, 2000, 128}, {3, 4000, 256}, {7, 4000, 256}};
    for (const auto& c : cases) {
        CECGMouseMonitor monitor;
        ASSERT_TRUE(monitor.Connect(-1));
        // Clears the recorder, so block 0 below belongs to this case. Being declared after the
        // monitor, it removes the callbacks before the monitor is destroyed.
        RecordedCallbacks recorded(monitor);
        EXPECT_TRUE(monitor.SetSampleRateCode(c.code));
        EXPECT_EQ(monitor.GetSampleRateCode(), c.code);
        EXPECT_EQ(monitor.GetSampleRate(), c.rate);
        ASSERT_TRUE(monitor.StartStreaming());
        ASSERT_TRUE(EcgRecorder::instance().waitFor([](const EcgRecorder& r) { return !r.blocks().empty(); }));
        EXPECT_TRUE(monitor.IsStreaming());
        EXPECT_EQ(EcgRecorder::instance().blocks()[0].size(), static_cast<size_t>(c.block)) << c.rate;
        EXPECT_EQ(board->lastRate(), c.rate);
        EXPECT_TRUE(monitor.StopStreaming());
        EXPECT_FALSE(monitor.IsStreaming());
    }
}

TEST_F(MouseMonitorTest, VoltsBecomeBytesAroundTheMiddle)
{
    CECGMouseMonitor monitor;
    ASSERT_TRUE(monitor.Connect(-1));
    monitor.SetSampleRateCode(1);
    RecordedCallbacks recorded(monitor);
    ASSERT_TRUE(monitor.SetGainLead(ECG_GAIN_1, ECG_LEAD_0)); // factor 1.0
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(EcgRecorder::instance().waitFor([](const EcgRecorder& r) { return !r.blocks().empty(); }));
    monitor.StopStreaming();
    const auto block = EcgRecorder::instance().blocks()[0];
    // At rate code 1 a block is 64 samples, eight full runs of the pattern.
    ASSERT_EQ(block.size(), 64u);
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_EQ(block[i], kPatternBytes[i % 8]) << "sample " << i;
}

TEST_F(MouseMonitorTest, GainLevelsSetTheGainOfTheLeadsChannelOnly)
{
    CECGMouseMonitor monitor;
    const CEcgDaqReader& reader = monitor.GetReader();
    // The gain reaches the reader's channel without a connection or a running scan.
    EXPECT_TRUE(monitor.ApplyGainLead(ECG_GAIN_4, ECG_LEAD_1));
    EXPECT_DOUBLE_EQ(reader.GetChannelGain(1), 2.5);
    for (int channel : {0, 2, 3})
        EXPECT_DOUBLE_EQ(reader.GetChannelGain(channel), 1.0) << channel;

    // Levels 0 to 4 mean a factor of (level + 1) / 2. Level 7 is accepted and falls back to 1.0,
    // and since level 3 has just left 2.0 there, the fallback must really be written.
    const std::pair<int, double> levels[] = {{0, 0.5}, {1, 1.0}, {2, 1.5}, {3, 2.0}, {7, 1.0}};
    for (const auto& [level, factor] : levels) {
        EXPECT_TRUE(monitor.ApplyGainLead(static_cast<ecgGainLevel>(level), ECG_LEAD_2));
        EXPECT_DOUBLE_EQ(reader.GetChannelGain(2), factor) << level;
    }

    // A lead with no channel is refused and changes nothing.
    EXPECT_FALSE(monitor.ApplyGainLead(ECG_GAIN_0, static_cast<ecgLead>(4)));
    // Leads map to channels 0 to 3, so both neighbours of that range are tried.
    EXPECT_FALSE(monitor.ApplyGainLead(ECG_GAIN_0, static_cast<ecgLead>(-1)));
    EXPECT_DOUBLE_EQ(reader.GetChannelGain(1), 2.5);

    // The scan follows the lead's channel.
    ASSERT_TRUE(monitor.SetLead(ECG_LEAD_3));
    ASSERT_TRUE(monitor.Connect(-1));
    ASSERT_TRUE(monitor.StartStreaming());
    EXPECT_EQ(board->lastLowChannel(), 3);
    monitor.StopStreaming();
}

TEST_F(MouseMonitorTest, WindowLengthsInSamples)
{
    CEcgDaqReader reader;
    ASSERT_TRUE(reader.IsPresent());
    // At the default 4000 samples per second, 1000 ms are 4000 samples. They hold 62 whole groups
    // of 64, and one more is added: 63 * 64 = 4032.
    EXPECT_TRUE(reader.SetWindow(1000));
    EXPECT_EQ(reader.GetCount(), 4032);
    // A length out of range still returns true, so the count is what shows that it was ignored.
    // Accepted lengths run from 10 ms to 59999 ms.
    EXPECT_TRUE(reader.SetWindow(5));
    EXPECT_EQ(reader.GetCount(), 4032) << "5 ms keeps the window";
    EXPECT_TRUE(reader.SetWindow(60000));
    EXPECT_EQ(reader.GetCount(), 4032) << "60000 ms keeps the window";
    EXPECT_TRUE(reader.SetWindow(10));
    EXPECT_EQ(reader.GetCount(), 64);
    EXPECT_TRUE(reader.SetWindow(59999));
    // 59999 ms are 239996 samples, or 3749 whole groups, so the count is 64 * 3750 = 240000.
    EXPECT_EQ(reader.GetCount(), 64 * (1 + 239996 / 64));
    EXPECT_FLOAT_EQ(AnalogInput::declaredRevision(), 6.1f);
}

TEST_F(MouseMonitorTest, ChangingTheRateRestartsARunningScan)
{
    CECGMouseMonitor monitor;
    ASSERT_TRUE(monitor.Connect(-1));
    RecordedCallbacks recorded(monitor);
    ASSERT_TRUE(monitor.StartStreaming());
    ASSERT_TRUE(EcgRecorder::instance().waitFor([](const EcgRecorder& r) { return !r.blocks().empty(); }));
    const int scans = board->scansStarted();
    EXPECT_TRUE(monitor.SetSampleRateCode(2));
    // Checked straight after the call, so the restart has to happen within SetSampleRateCode, with
    // exactly one new scan.
    EXPECT_EQ(board->scansStarted(), scans + 1);
    EXPECT_EQ(board->lastRate(), 2000);
    // Drops the 256-sample blocks of the first scan, so the next block seen comes from the scan at
    // 2000 per second.
    EcgRecorder::instance().reset();
    ASSERT_TRUE(EcgRecorder::instance().waitFor([](const EcgRecorder& r) { return !r.blocks().empty(); }));
    EXPECT_EQ(EcgRecorder::instance().blocks()[0].size(), 128u) << "the 50-ms block stays";
}

TEST_F(MouseMonitorTest, FixedAnswersOfTheMonitor)
{
    CECGMouseMonitor monitor;
    EXPECT_EQ(monitor.GetPartNumber(), L"No Part Number");
    EXPECT_EQ(monitor.GetVersion(), ECG_VERSION_MOUSE_MONITOR);
    EXPECT_EQ(monitor.GetSampleRate(), 4000);
    EXPECT_EQ(monitor.GetSampleRateCode(), 3);
    // True without Connect, because the fixture's board is present.
    EXPECT_TRUE(monitor.IsConnected());
    unsigned char buffer[16];
    // Samples reach the caller through the waveform callback, and both read functions return 0.
    EXPECT_EQ(monitor.ReadData(buffer, 16), 0);
    EXPECT_EQ(monitor.ReadRawData(buffer, 16), 0);
}

// A plain TEST without the fixture, so no board is installed. It relies on the other tests
// removing theirs.
TEST(MouseMonitorWithoutBoardTest, EveryReaderOperationFails)
{
    CEcgDaqReader reader;
    EXPECT_FALSE(reader.IsPresent());
    EXPECT_FALSE(reader.SetWindow(50));
    EXPECT_FALSE(reader.Start(50));
    EXPECT_FALSE(reader.Stop());
    EXPECT_FALSE(reader.IsRunning());

    CECGMouseMonitor monitor;
    EXPECT_FALSE(monitor.Connect(-1));
    EXPECT_FALSE(monitor.IsConnected());
    EXPECT_FALSE(monitor.StartStreaming());
    EXPECT_FALSE(monitor.StopStreaming());
}

// A board whose progress the test moves by hand.
class SteppedBoard : public platform::AnalogInputBoard {
public:
    // Reports the total written and the ring index of the last sample, or -1 before the first.
    // With 67 samples in a ring of 64, the index is 66 % 64 = 2.
    int ioStatus(int16_t& status, long& count, long& index) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            status = m_running ? 1 : 0;
            count = m_written;
            index = m_written == 0 ? -1 : (m_written - 1) % m_count;
            ++m_readsSinceAdvance;
        }
        // Notified after the lock is released, so the woken waiter can take the mutex at once.
        m_read.notify_all();
        return 0;
    }
    // The ring belongs to the caller and is kept as a bare pointer, so it must outlive every later
    // advance().
    int startScan(int, int, long count, long&, int, double* ring, int) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_ring = ring;
        m_count = count;
        m_written = 0;
        m_running = true;
        return 0;
    }
    int stopScan() override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        return 0;
    }
    // Needs a started scan, since it writes into that scan's ring. The lock is held throughout, so
    // the reader sees the whole step at once, however far it wraps.
    void advance(long samples)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (long i = 0; i < samples; ++i, ++m_written)
            m_ring[m_written % m_count] = 0.0;
        m_readsSinceAdvance = 0;
    }
    // Waits until the reader has read the status twice since the last
    // advance: it has then taken in the samples written so far.
    bool waitUntilSeen()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // One read only shows that the count was fetched. The second shows that the polling loop
        // came round again, so the first result has been dealt with.
        return m_read.wait_for(lock, kvztest::kPatience, [this] { return m_readsSinceAdvance >= 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_read;
    int m_readsSinceAdvance = 0;
    double* m_ring = nullptr;
    // Used as a divisor, hence 1 and not 0 before a scan sets it.
    long m_count = 1;
    long m_written = 0;
    bool m_running = false;
};

std::atomic<int> g_rings{0};

void countRing(unsigned char*, int)
{
    ++g_rings;
}

// Accepts more than n rings, so a surplus has to be checked separately, as the test below does.
bool waitForRings(int n)
{
    const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
    while (g_rings < n && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_rings >= n;
}

TEST(MouseMonitorReaderTest, RingWhoseEndPassesBetweenPollsIsDelivered)
{
    auto stepped = std::make_shared<SteppedBoard>();
    AnalogInput::installBoard(0, stepped);
    {
        // The inner scope destroys the reader before its board is removed.
        CEcgDaqReader reader;
        g_rings = 0;
        reader.SetCallback(&countRing);
        reader.SetRate(1000);
        ASSERT_TRUE(reader.Start(50)); // 64 samples per ring
        stepped->advance(60);
        ASSERT_TRUE(stepped->waitUntilSeen());
        // With 60 of 64 samples written nothing is due, and the pause lets a premature delivery
        // show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(g_rings, 0);
        // The total is now 67. The last index falls from 59 to 2, so no poll sees index 63, and
        // the end must be noticed from the progress made.
        stepped->advance(7); // past the end and round to index 2 in one step
        EXPECT_TRUE(waitForRings(1));
        // The total is 128, two full rings, with the last index at 63. The ring is due now,
        // without waiting for the index to wrap.
        stepped->advance(61); // ends exactly at the ring's last index
        EXPECT_TRUE(waitForRings(2));
        // The total of 133 is short of the third end at 192, and the second ring must not be
        // delivered again when the index wraps to 4.
        stepped->advance(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(g_rings, 2) << "each ring once";
        EXPECT_TRUE(reader.Stop());
    }
    AnalogInput::installBoard(0, nullptr);
}

} // namespace
