#include "EcgZoneFixture.h"

#include "platform/PerformanceCounter.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>


namespace {

using Bytes = std::vector<unsigned char>;

// A flat trace of the length with the given samples set.
Bytes flatWith(int length, std::initializer_list<std::pair<int, unsigned char>> set, unsigned char level = 128)
{
    Bytes bytes(static_cast<std::size_t>(length), level);
    for (const auto& [at, value] : set)
        bytes[static_cast<std::size_t>(at)] = value;
    return bytes;
}

using zones_test::rWaves;

class EcgSignalTest : public zones_test::EcgLiveZoneTest {
protected:
    void SetUp() override
    {
        EcgLiveZoneTest::SetUp();
        live = trace;
        ASSERT_TRUE(live->IsRunning());
        connection.takeCalls();
    }

    // The first waiting post of the message to the zone, taken out of the queue.
    std::optional<MSG> takePost(UINT message)
    {
        MSG msg{};
        if (!platform::removePostedMessage(zone->GetSafeHwnd(), message, msg))
            return std::nullopt;
        return msg;
    }
    // The samples in packets of at most 500, then the snapshot of a stop.
    void freezeWith(const Bytes& samples)
    {
        for (std::size_t done = 0; done < samples.size(); done += 500)
            connection.deliver(Bytes(samples.begin() + done,
                                     samples.begin() + std::min(samples.size(), done + 500)));
        ASSERT_TRUE(live->Stop(true));
    }
    void heartRate(int rate)
    {
        connection.message(ECG_INFO_HEART_RATE, rate);
    }

    CECGTrace* live = nullptr;
};

TEST_F(EcgSignalTest, APacketReachesTheZoneInGroupsOfFourLowestByteFirst)
{
    connection.deliver({1, 2, 3, 4, 5, 6});
    const auto first = takePost(WM_ECG_DATA);
    const auto second = takePost(WM_ECG_DATA);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->wParam, 4u);
    EXPECT_EQ(static_cast<std::uint32_t>(first->lParam), 0x04030201u);
    EXPECT_EQ(second->wParam, 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(second->lParam), 0x0605u);
    EXPECT_FALSE(takePost(WM_ECG_DATA));

    // Handled by the zone, the same bytes enter the history in order.
    connection.deliver({7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() == 6; }));
    int position = -1;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*zone->GetHistoryData(i, position), 7 + i);
    EXPECT_EQ(position, 6);
}

TEST_F(EcgSignalTest, ModuleEventsBecomeTheZonesMessages)
{
    struct Case {
        ecgInformation kind;
        std::int32_t value;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {ECG_INFO_HEART_RATE, 72, WM_ECG_HEART_RATE, 72},   {ECG_INFO_SIGNAL_ERROR, 0, WM_ECG_CHANGE_MSG, 2},
        {ECG_INFO_LEAD_ERROR, 0, WM_ECG_CHANGE_MSG, 1},     {ECG_INFO_CABLE_ERROR, 0, WM_ECG_CHANGE_MSG, 0},
        {ECG_INFO_ARRHYTHMIA, 0x240, WM_ECG_ARRHYTHMIA, 0x240},
    };
    for (const Case& c : cases) {
        connection.message(c.kind, c.value);
        const auto post = takePost(c.message);
        ASSERT_TRUE(post) << c.kind;
        EXPECT_EQ(post->wParam, c.wParam) << c.kind;
    }
    // Contact regained and the module's information post nothing.
    connection.message(ECG_INFO_CONTACT_OK, 0);
    connection.message(ECG_INFO_MODULE_INFO, 3);
    for (UINT message = WM_ECG_HEART_RATE; message <= WM_ECG_R_DETECT; ++message)
        EXPECT_FALSE(takePost(message)) << message;

    // The R-wave trigger comes only from the USB module.
    connection.message(ECG_INFO_R_WAVE, 0);
    EXPECT_FALSE(takePost(WM_ECG_R_DETECT));
    connection.version = ECG_VERSION_USB;
    connection.message(ECG_INFO_R_WAVE, 0);
    EXPECT_TRUE(takePost(WM_ECG_R_DETECT));

    // The module's own gain and lead: the trace's are sent again only when they differ.
    connection.takeCalls();
    connection.message(ECG_INFO_GAIN_LEAD, (live->GetGain() << 16) | live->GetLead());
    EXPECT_TRUE(connection.takeCalls().empty());
    connection.message(ECG_INFO_GAIN_LEAD, (1 << 16) | 3);
    EXPECT_EQ(connection.takeCalls(), (std::vector<std::string>{"gain 2 lead 1"}));
}

TEST_F(EcgSignalTest, HeartRateIsTheMeanOfTheLastSixReports)
{
    EXPECT_EQ(live->GetHR(), 0);
    heartRate(72);
    heartRate(75);
    EXPECT_EQ(live->GetHR(), 73);
    for (int i = 0; i < 6; ++i)
        heartRate(60);
    EXPECT_EQ(live->GetHR(), 60) << "older reports are overwritten";
}

TEST_F(EcgSignalTest, TheEndPeakIsSearchedInTheLastBeatAndATenth)
{
    heartRate(72);
    EXPECT_EQ(live->SamplesPerBeat(), 833);
    // The lower dip lies one sample before the window of the last 916 samples.
    freezeWith(flatWith(3000, {{3000 - 917, 5}, {3000 - 916, 10}}));
    EXPECT_TRUE(live->hasData());
    EXPECT_EQ(live->GetCineCount(), 3000);
    EXPECT_TRUE(live->ArePeaksFound());
    EXPECT_EQ(live->GetPeak(1), 3000 - 916);
}

TEST_F(EcgSignalTest, FlatAndShortCinesGiveNoPeakPair)
{
    heartRate(72);
    freezeWith(flatWith(3000, {}, 255));
    EXPECT_FALSE(live->ArePeaksFound());
    EXPECT_EQ(live->GetPeak(0), 0);
    EXPECT_EQ(live->GetPeak(1), 0);

    // Less than a beat: the start peak lies before the ring's first sample.
    ASSERT_TRUE(live->Run());
    freezeWith(flatWith(500, {{400, 10}}));
    EXPECT_TRUE(live->ArePeaksFound());
    EXPECT_EQ(live->GetPeak(1), 400);
    EXPECT_LT(live->GetPeak(0), 0);
}

TEST_F(EcgSignalTest, PeaksMoveOnlyWhileTheyStayInOrder)
{
    heartRate(72);
    freezeWith(rWaves(4900, {400, 1233, 2066, 2899, 3732, 4565}));
    ASSERT_EQ(live->GetPeak(0), 2899);
    ASSERT_EQ(live->GetPeak(1), 4565);
    live->SetPeak(1, 2899);
    live->SetPeak(1, 100);
    EXPECT_EQ(live->GetPeak(1), 4565) << "at or before the start peak";
    live->SetPeak(0, 4565);
    EXPECT_EQ(live->GetPeak(0), 2899);
    live->MovePeak(0, 1000);
    EXPECT_EQ(live->GetPeak(0), 3899);
    live->MovePeak(0, 700);
    EXPECT_EQ(live->GetPeak(0), 3899) << "past the end peak";
    live->MovePeak(1, -600);
    EXPECT_EQ(live->GetPeak(1), 3965);
}

TEST_F(EcgSignalTest, AligningStepsToTheNeighbouringRWave)
{
    heartRate(72);
    // Waves every 833 samples; the last one lies less than half a beat before the end.
    freezeWith(rWaves(4900, {400, 1233, 2066, 2899, 3732, 4565}));
    ASSERT_EQ(live->GetPeak(0), 2899);
    EXPECT_EQ(live->AlignPeak(0, true), 3732);
    EXPECT_EQ(live->AlignPeak(0, false), 2899);
    EXPECT_EQ(live->AlignPeak(0, false), 2066);
    EXPECT_EQ(live->AlignPeak(1, false), 3732);
    EXPECT_EQ(live->AlignPeak(1, true), 4565);
    EXPECT_EQ(live->AlignPeak(1, true), -1) << "no wave after the last";
    // Before the first wave there is nothing earlier to find: it stays.
    live->SetPeak(0, 400);
    EXPECT_EQ(live->AlignPeak(0, false), 400);
    // Over a stretch without waves the peak falls back to where it was.
    ASSERT_TRUE(live->Run());
    freezeWith(rWaves(4900, {400, 4565}));
    live->SetPeak(0, 400);
    EXPECT_EQ(live->AlignPeak(0, true), 400);
}

TEST_F(EcgSignalTest, PeaksMovedWhileFrozenStayWhenMorePacketsArrive)
{
    heartRate(72);
    freezeWith(rWaves(4900, {400, 1233, 2066, 2899, 3732, 4565}));
    live->SetPeak(0, 1233);
    connection.deliver(Bytes(50, 128));
    EXPECT_EQ(live->GetPeak(0), 1233);
    EXPECT_EQ(live->GetCineCount(), 4900);
}

TEST_F(EcgSignalTest, TheLiveDetectorSpacesWavesAndFollowsTheGain)
{
    // A sharp wave every 30 samples: never two marks less than 61 samples apart.
    CECGTrace detector(true);
    std::vector<int> marks;
    for (int i = 0; i < 1000; ++i) {
        const int phase = i % 30;
        const unsigned char v = phase == 10 ? 20 : phase == 9 || phase == 11 ? 60 : 128;
        if (detector.detectRWaveOnDraw(v))
            marks.push_back(i);
    }
    ASSERT_GE(marks.size(), 5u);
    EXPECT_GE(marks.front(), 60);
    for (std::size_t k = 1; k < marks.size(); ++k)
        EXPECT_GE(marks[k] - marks[k - 1], 61);

    // A shallow dip two samples wide lowers the averages by 4: above the
    // thresholds of gains 0 and 1 (2 and 3), below that of gain 2 (5).
    struct Case {
        ecgGainLevel gain;
        int threshold;
        bool detected;
    };
    const Case cases[] = {{ECG_GAIN_0, 0, true}, {ECG_GAIN_1, 0, true}, {ECG_GAIN_2, 0, false},
                          {ECG_GAIN_0, 2, false}, {ECG_GAIN_2, -2, true}};
    for (const Case& c : cases) {
        CECGTrace shallow(true);
        shallow.SetAmplification(c.gain);
        shallow.SetRWaveThreshold(c.threshold);
        bool detected = false;
        for (int i = 0; i < 200; ++i)
            detected = shallow.detectRWaveOnDraw(i == 100 || i == 101 ? 118 : 128) || detected;
        EXPECT_EQ(detected, c.detected) << "gain " << c.gain << " threshold " << c.threshold;
    }
}

TEST_F(EcgSignalTest, ResamplingStopsReconfiguresAndRestartsTheStream)
{
    live->SetSweepResampleRate(0);
    EXPECT_TRUE(connection.takeCalls().empty());
    live->SetSweepResampleRate(500);
    EXPECT_EQ(connection.takeCalls(), (std::vector<std::string>{"stop", "start 500"}));
    live->SetSweepResampleRate(5000);
    EXPECT_EQ(connection.takeCalls(), (std::vector<std::string>{"stop", "start 1000"}));
    EXPECT_DOUBLE_EQ(live->GetSamplingRate(), 1000.0);
}

TEST_F(EcgSignalTest, TheContactTimerRestartsAModuleThatIsNotTheMonitor)
{
    const int before = connection.starts;
    CECGTrace::ContactTimerInterrupt();
    EXPECT_EQ(connection.starts, before + 1);
    connection.version = ECG_VERSION_MOUSE_MONITOR;
    CECGTrace::ContactTimerInterrupt();
    EXPECT_EQ(connection.starts, before + 1);

    // Started and killed only under the profile value.
    EXPECT_NE(live->GetContactTimer(), 0u);
    live->Terminate();
    EXPECT_EQ(live->GetContactTimer(), 0u);
    sysutil::WriteProfileInt(L"Settings", L"ECGContactTimer", 0);
    CECGTrace without(true);
    EXPECT_EQ(without.GetContactTimer(), 0u);
    CECGTrace other;
    EXPECT_EQ(other.GetContactTimer(), 0u);
}

TEST_F(EcgSignalTest, TheInitialDelayRunsFromTheHostsStampToTheNextPacket)
{
    static std::int64_t now = 0;
    platform::SetPerformanceCounterSource([] { return now; });
    now = 1000;
    live->TimeDelay(4);
    EXPECT_EQ(live->GetTimeStamp(2), 0);
    live->TimeDelay(2);
    now += platform::PerformanceFrequency() / 2;
    connection.deliver({128});
    platform::SetPerformanceCounterSource(nullptr);
    EXPECT_NEAR(live->ComputeInitialDelay(), 0.5, 1e-6);
}

} // namespace
