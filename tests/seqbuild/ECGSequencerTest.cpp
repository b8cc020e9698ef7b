/*
 * Drives SequencerECG through a fake connection and checks what it sends to the source and how it
 * stores what comes back. The fake is installed as the static connection before the sequencer is
 * created, and it counts calls so that resends can be seen. Samples and messages enter from a
 * separate thread and end up as frames in two cine blocks, one for the waveform and one for
 * messages. A test that needs streaming calls start() first, and DestroyInstance ends the life of
 * both objects.
 */
#include "BModeRig.h"

#include "seqbuild/ECGMessage.h"
#include "seqbuild/SequencerECG.h"
#include "seqbuild/SequencerGPS.h"
#include "sysutil/CineBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An ECG source that records what it is told and delivers from a thread
// of its own.
class FakeConnection : public CECGConnection {
public:
    // The comma operator counts the call and then yields true, so the count rises while the call
    // still reports success.
    bool Start() override { return ++starts, true; }
    std::wstring GetPartNumber() override { return L"fake"; }
    bool Connect(int) override { return true; }
    bool IsConnected() override { return true; }
    int GetVersion() override { return ECG_VERSION_USB; }
    bool StartStreaming() override { return streaming = true; }
    bool StopStreaming() override
    {
        streaming = false;
        return true;
    }
    bool StartContactMeasurement() override { return true; }
    bool StopContactMeasurement() override { return true; }
    bool IsStreaming() override { return streaming; }
    bool SetSampleRateCode(int) override { return true; }
    int GetSampleRateCode() override { return 0; }
    int GetSampleRate() override { return 1000; }
    int ReadData(unsigned char*, int) override { return 0; }
    bool ApplyGainLead(ecgGainLevel, ecgLead) override { return ++gainLeads, true; }

    // Delivers on another thread and waits for it.
    void deliver(const std::vector<unsigned char>& samples, std::vector<std::pair<ecgInformation, int32_t>> messages)
    {
        // Capturing the arguments by reference works because join() ends the thread before deliver
        // returns.
        std::thread source([&] {
            // The samples are const but DeliverWaveform is handed a writable pointer, so it gets a
            // copy.
            std::vector<unsigned char> copy = samples;
            DeliverWaveform(copy.data(), static_cast<uint32_t>(copy.size()));
            for (const auto& [kind, value] : messages)
                DeliverMessage(kind, value);
        });
        source.join();
    }

    // Atomic because the test thread reads these while a delivering thread may be causing calls
    // that change them.
    std::atomic<int> gainLeads{0};
    std::atomic<int> starts{0};
    std::atomic<bool> streaming{false};
};

class ECGSequencerTest : public seqbuild_test::BModeRig {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRig::SetUp();
        connection = new FakeConnection();
        CECGConnection::m_instance = connection;
        ecg = SequencerECG::CreateInstance(0);
        ecg->SetVariables(&vars);
    }

    void TearDown() override
    {
        // Also frees the connection.
        SequencerECG::DestroyInstance();
        seqbuild_test::BModeRig::TearDown();
    }

    // A failed ASSERT_TRUE leaves only this helper, not the test that called it.
    void start()
    {
        setInt("ECG Show", 1);
        ecg->UpdateSequencing(false);
        ecg->Run();
        ASSERT_TRUE(connection->streaming);
    }

    FakeConnection* connection = nullptr;
    SequencerECG* ecg = nullptr;
};

TEST_F(ECGSequencerTest, ForcedUpdateRunsEveryStep)
{
    ecg->UpdateSequencing(false);
    const int before = connection->gainLeads;
    // Changes the filter behind the sequencer's back. With no variable changed, the unforced
    // update leaves it alone; only the forced one puts ECG_FILTER_NONE back.
    connection->SetFilterType(ECG_FILTER_HAMMING);
    ecg->UpdateSequencing(false);
    EXPECT_EQ(connection->gainLeads, before);
    EXPECT_EQ(connection->GetFilterType(), ECG_FILTER_HAMMING);

    connection->streaming = true;
    ecg->UpdateSequencing(true);
    EXPECT_EQ(connection->gainLeads, before + 1);
    EXPECT_EQ(connection->GetFilterType(), ECG_FILTER_NONE);
    EXPECT_FALSE(connection->streaming); // not shown: stopped
}

TEST_F(ECGSequencerTest, FilterOutsideItsRangeIsIgnored)
{
    // 3 is the highest value accepted; 4 leaves the filter chosen before it in place.
    setInt("ECG Filter", 3);
    ecg->UpdateSequencing(false);
    EXPECT_EQ(connection->GetFilterType(), ECG_FILTER_MOVING_AVERAGE);
    setInt("ECG Filter", 4);
    ecg->UpdateSequencing(false);
    EXPECT_EQ(connection->GetFilterType(), ECG_FILTER_MOVING_AVERAGE);
}

TEST_F(ECGSequencerTest, GainLeadReportResendsOnlyWhenItDiffers)
{
    setInt("ECG Amplification", 1);
    setInt("ECG Lead", 3);
    start();
    const int before = connection->gainLeads;
    // A report carries the gain in the upper 16 bits and the lead in the lower ones. Gain 1 with
    // lead 3 matches the settings, so nothing is sent again.
    connection->deliver({}, {{ECG_INFO_GAIN_LEAD, (1 << 16) | 3}});
    EXPECT_EQ(connection->gainLeads, before);
    // The first report differs in the lead (2, not 3) and the second in the gain (2, not 1), so
    // each causes one resend.
    connection->deliver({}, {{ECG_INFO_GAIN_LEAD, (1 << 16) | 2}, {ECG_INFO_GAIN_LEAD, (2 << 16) | 3}});
    EXPECT_EQ(connection->gainLeads, before + 2);
}

TEST_F(ECGSequencerTest, SamplesAndMessagesBecomeFrames)
{
    start();
    EXPECT_EQ(connection->starts, 1);
    connection->deliver({10, 20, 30}, {{ECG_INFO_HEART_RATE, 72}, {ECG_INFO_ARRHYTHMIA, -5}});

    CineBlock* waveform = ecg->GetCineBlock(SequencerECG::Waveform);
    ASSERT_NE(waveform, nullptr);
    ASSERT_EQ(waveform->GetNumValidFrames(), 3);
    for (unsigned i = 0; i < 3; ++i) {
        const CineBlock::Frame frame = waveform->GetFrame(i);
        EXPECT_EQ(frame.data[0], 10 * (i + 1));
    }
    EXPECT_EQ(waveform->GetFramePeriod(), 5000000u);

    CineBlock* messages = ecg->GetCineBlock(SequencerECG::Messages);
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(messages->GetNumValidFrames(), 2);
    ECGMessage message;
    // Frames keep the order of delivery, so frame 1 holds the second message, and its negative
    // value must survive the round trip.
    message.Read(messages->GetFrame(1).data);
    EXPECT_EQ(message.GetResponse(), ECG_INFO_ARRHYTHMIA);
    EXPECT_EQ(message.GetValue(), -5);
    // A stored message is two 32-bit words, low byte first: the kind, here 2 for the heart rate,
    // and then the value 72.
    const unsigned char expected[8] = {2, 0, 0, 0, 72, 0, 0, 0};
    EXPECT_EQ(std::memcmp(messages->GetFrame(0).data, expected, 8), 0);
    int words[2] = {};
    message.Write(words);
    EXPECT_EQ(words[0], ECG_INFO_ARRHYTHMIA);
    EXPECT_EQ(words[1], -5);

    EXPECT_EQ(ecg->GetCineBlock(2), nullptr);
    ecg->EraseMemory();
    EXPECT_EQ(waveform->GetNumValidFrames(), 0);
}

TEST_F(ECGSequencerTest, WaveformIdsWrapAfterTheLastFrameId)
{
    start();
    // Ids run from 0 to 16000 and then start again. The last sample has index 16002, and 16002 -
    // 16001 gives id 1, while index 16000 still has its own number.
    connection->deliver(std::vector<unsigned char>(16003, 1), {});
    CineBlock* waveform = ecg->GetCineBlock(SequencerECG::Waveform);
    const int count = waveform->GetNumValidFrames();
    ASSERT_EQ(count, 16003);
    waveform->SetFrame(count - 1);
    EXPECT_EQ(waveform->GetCurrentFrameHWID(), 1);
    waveform->SetFrame(16000);
    EXPECT_EQ(waveform->GetCurrentFrameHWID(), 16000);
}

TEST_F(ECGSequencerTest, NothingArrivesOnceDestroyed)
{
    start();
    std::atomic<bool> stop{false};
    // Deliveries keep coming while the sequencer goes away.
    std::thread source([&] {
        unsigned char sample = 1;
        while (!stop)
            connection->deliver({sample}, {{ECG_INFO_HEART_RATE, 60}});
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Deleted directly rather than through DestroyInstance, because the source thread goes on
    // using the connection and the test reads its streaming flag afterwards.
    delete ecg;
    // Leaves time for deliveries to arrive after the sequencer is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    source.join();
    EXPECT_FALSE(connection->streaming);
}

TEST(TrackingSequencerTest, HasNoInstance)
{
    EXPECT_EQ(SequencerGPS::GetInstance(), nullptr);
    // Destroying without an instance must be harmless and must not create one.
    SequencerGPS::DestroyInstance();
    EXPECT_EQ(SequencerGPS::GetInstance(), nullptr);
}

} // namespace
