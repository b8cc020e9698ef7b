/*
 * Drives the ECG zone through its actions, variables, module events and freezing, and checks that
 * zone, trace and connection stay in step. Samples and messages enter on the connection's thread
 * and reach the zone's history and text through the GUI loop, so the tests wait for them with
 * runQtUntil() before they look. Changes of mode or freeze state take effect at the following
 * Update(). The rest covers what outlives the sweep: the cine, the wrapping history and a copy
 * made for a clip.
 */
#include "EcgZoneFixture.h"

#include "commonui/CaptureProtocols.h"
#include "platformgui/DrawingProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


namespace {

using Bytes = std::vector<unsigned char>;

class EcgZoneBehaviourTest : public zones_test::EcgLiveZoneTest {
protected:
    int variable(const char* id) const { return zone->GetIntVariable(id, -99, -99, nullptr, nullptr); }
    // Tests that need a cine deliver their samples before calling this, because going live again
    // empties the rings.
    void freeze()
    {
        setInt(0, "Freeze state", 1);
        zone->Update(false);
    }
    std::wstring text() const { return trace->GetText(); }
    // Returns false if the text has not appeared when the wait runs out.
    bool waitText(const std::wstring& expected)
    {
        return runQtUntil([&] { return text() == expected; });
    }
};

TEST_F(EcgZoneBehaviourTest, TheSixteenActions)
{
    struct Case {
        int code;
        std::function<void()> before;
        std::function<void()> check;
    };
    const auto none = [] {};
    // The cases share one zone and build on each other, so their order matters: gain starts at 2,
    // action 1 lowers it to 1 and action 0 brings it back. Threshold action 14 is tried again from
    // 0: three steps lead to 3, the end of the range set by the fixture, and the fourth must leave
    // it there.
    const Case cases[] = {
        {1, none, [&] { EXPECT_EQ(trace->GetGain(), 1); EXPECT_EQ(variable("ECG Amplification"), 1); }},
        {0, none, [&] { EXPECT_EQ(trace->GetGain(), 2); EXPECT_EQ(variable("ECG Amplification"), 2); }},
        {2, none, [&] { EXPECT_EQ(trace->GetLead(), 2); EXPECT_EQ(variable("ECG Lead"), 2); }},
        {3, none, [&] { EXPECT_FALSE(trace->IsTextShown()); }},
        {7, none, [&] { EXPECT_DOUBLE_EQ(trace->GetSweepRatio(), 2.0); }},
        {8, none, [&] { EXPECT_DOUBLE_EQ(trace->GetSweepRatio(), 1.0); }},
        {9, none, [&] { EXPECT_EQ(trace->GetBaseline(), 55); EXPECT_EQ(variable("ECG Baseline"), 55); }},
        {10, none, [&] { EXPECT_EQ(trace->GetBaseline(), 60); EXPECT_EQ(variable("ECG Baseline"), 60); }},
        {12, none, [&] { EXPECT_TRUE(trace->IsInverted()); }},
        {13, none, [&] { EXPECT_FALSE(trace->IsRWaveShown()); }},
        {14, none, [&] { EXPECT_EQ(variable("ECG R Wave Threshold"), 1); EXPECT_EQ(trace->GetRWaveThresh(), 1); }},
        {15, none, [&] { EXPECT_EQ(variable("ECG R Wave Threshold"), 0); EXPECT_EQ(trace->GetRWaveThresh(), 0); }},
        // At the top of its range the threshold stays, and so does the trace's.
        {14, [&] { for (int i = 0; i < 3; ++i) zone->DoAction(14, 0); },
         [&] { EXPECT_EQ(variable("ECG R Wave Threshold"), 3); EXPECT_EQ(trace->GetRWaveThresh(), 3); }},
        {5, none, [&] {
             EXPECT_EQ(variable("ECG Show"), 0);
             EXPECT_FALSE(zone->IsShown());
             EXPECT_FALSE(trace->IsVisible());
             EXPECT_FALSE(trace->IsRunning());
             // Hiding only stops the trace; it stays attached, unlike after action 11.
             EXPECT_TRUE(trace->IsValid());
         }},
        {4, none, [&] {
             EXPECT_EQ(variable("ECG Show"), 1);
             EXPECT_TRUE(trace->IsVisible());
             EXPECT_TRUE(trace->IsRunning());
         }},
        {6, none, [&] { EXPECT_EQ(variable("ECG Show"), 0); }},
        {6, none, [&] { EXPECT_EQ(variable("ECG Show"), 1); }},
        {11, none, [&] {
             // Action 11 detaches the trace but leaves the variable at 1, so the next action 4
             // must attach it although nothing seems hidden.
             EXPECT_FALSE(trace->IsValid());
             EXPECT_EQ(variable("ECG Show"), 1) << "a pause keeps the variable";
         }},
        {4, none, [&] { EXPECT_TRUE(trace->IsValid()) << "showing attaches it again"; }},
    };
    for (const Case& c : cases) {
        // Codes 4, 6 and 14 occur twice, and a failure may carry over into later cases, so the
        // first failing one is the one to look at.
        SCOPED_TRACE("action " + std::to_string(c.code));
        c.before();
        zone->DoAction(c.code, 0);
        c.check();
    }
    // The sweep rate does not change with a spectral cine.
    setMode(3);
    zone->Update(false);
    zone->DoAction(7, 0);
    EXPECT_DOUBLE_EQ(trace->GetSweepRatio(), 1.0);
}

TEST_F(EcgZoneBehaviourTest, MultiImageModesHideTheEcgWithoutWritingShow)
{
    setMode(6);
    zone->Update(false);
    EXPECT_FALSE(trace->IsVisible());
    EXPECT_FALSE(zone->IsShown());
    EXPECT_FALSE(trace->IsRunning());
    // The variable keeps the user's choice while the mode hides the ECG; that is why returning to
    // mode 0 is enough to bring the trace back.
    EXPECT_EQ(variable("ECG Show"), 1);
    setMode(0);
    zone->Update(false);
    EXPECT_TRUE(trace->IsVisible());
    EXPECT_TRUE(trace->IsRunning());
}

TEST_F(EcgZoneBehaviourTest, FreezingKeepsTheCineAndResamplesTheSweep)
{
    connection.deliver(Bytes(800, 128));
    // Drops the calls noted while the zone came up, so that only those caused by freezing are
    // compared.
    connection.takeCalls();
    freeze();
    EXPECT_FALSE(trace->IsRunning());
    EXPECT_FALSE(trace->CanDisplay()) << "the live sweep leaves the display";
    EXPECT_TRUE(trace->hasData());
    EXPECT_TRUE(zone->IsEcgShown());
    // Streaming is stopped and started again for the new sampling period to apply; the number
    // noted is that period.
    EXPECT_EQ(connection.takeCalls(), (std::vector<std::string>{"stop", "start 1000"}));

    // In a spectral mode one ECG sample falls on each line.
    setMode(3);
    setInt(0, "LRP", 500);
    zone->Update(false);
    // The period follows the LRP variable, here 500.
    EXPECT_EQ(connection.takeCalls(), (std::vector<std::string>{"stop", "start 500"}));

    // B cine of 90 frames at 30 frames/s: 3 s, the last 600 of 800 samples.
    setMode(0);
    zone->Update(false);
    ASSERT_EQ(zone->GetCineCount(), 800);
    ASSERT_TRUE(zone->UpdateECGCinePos(44, 0, 90));
    // Frame 44 is the 45th of 90, half way through, so the cursor stands at 300 of the 600
    // samples. The strip begins at 800 - 600 = 200.
    EXPECT_EQ(zone->GetCursorPosition(), 300);
    EXPECT_EQ(zone->GetEcgLeftMostIndex(), 200);
    ASSERT_TRUE(zone->UpdateECGCinePos(89, 0, 90));
    // The last frame falls on the last sample of the strip, index 599, not 600.
    EXPECT_EQ(zone->GetCursorPosition(), 599);
    // With a spectral cine the strip starts that many samples before the end.
    setMode(3);
    zone->Update(false);
    ASSERT_TRUE(zone->UpdateECGCinePos(7, 40, 500));
    EXPECT_EQ(zone->GetCursorPosition(), 7);
    // The 500 lines start at sample 800 - 500 = 300, and the offset of 40 moves the left edge to
    // 340. The cursor is the line itself, 7.
    EXPECT_EQ(zone->GetEcgLeftMostIndex(), 340);

    // Live again: the sweep runs from empty rings.
    setMode(0);
    setInt(0, "Freeze state", 0);
    zone->Update(false);
    EXPECT_TRUE(trace->IsRunning());
    EXPECT_FALSE(trace->hasData());
}

TEST_F(EcgZoneBehaviourTest, ModuleEventsShowAsTheTracesText)
{
    connection.message(ECG_INFO_HEART_RATE, 72);
    EXPECT_TRUE(waitText(L"72 BPM:II:G3"));
    // This must leave the text as it is, so there is nothing to wait for before the next message.
    connection.message(ECG_INFO_HEART_RATE, -1);
    connection.message(ECG_INFO_LEAD_ERROR, 0);
    EXPECT_TRUE(waitText(L"Lead off:II:G3"));
    connection.message(ECG_INFO_HEART_RATE, -1);
    EXPECT_TRUE(waitText(L"72 BPM:II:G3")) << "-1 keeps the previous text";
    connection.message(ECG_INFO_ARRHYTHMIA, 0x240);
    EXPECT_TRUE(waitText(L"Irregular:II:G3"));
    // Differs from the value above only in having 0x400 set in place of 0x200, which is enough to
    // change the text.
    connection.message(ECG_INFO_ARRHYTHMIA, 0x440);
    EXPECT_TRUE(waitText(L"Asystole:II:G3"));
    connection.message(ECG_INFO_SIGNAL_ERROR, 0);
    EXPECT_TRUE(waitText(L"No signal:II:G3"));

    // A cable error also empties the history.
    connection.deliver(Bytes(100, 9));
    // Waits until the samples are in the history; otherwise the zeros below would prove nothing.
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() == 100; }));
    connection.message(ECG_INFO_CABLE_ERROR, 0);
    EXPECT_TRUE(waitText(L"Cable off:II:G3"));
    EXPECT_EQ(zone->GetHistoryPos(), 0);
    EXPECT_EQ(zone->GetEcgHistoryCount(), 0);
}

TEST_F(EcgZoneBehaviourTest, TheUsbModulesRWaveTicksTheCaptureProtocol)
{
    // The protocol's state is static. It is set up before the message and switched off before the
    // images are released, and the result is checked only after that, so nothing stays behind for
    // other tests.
    CaptureProtocols::m_images = std::make_unique<CCineStoreAVI>();
    CaptureProtocols::m_nEcgCaptureCycles = 3;
    CaptureProtocols::m_iCurEcgCycle = 0;
    CaptureProtocols::SetOn(true);
    // Set before the message is delivered, as this test is about the USB version's R waves.
    connection.version = ECG_VERSION_USB;
    connection.message(ECG_INFO_R_WAVE, 0);
    const bool ticked = runQtUntil([] { return CaptureProtocols::m_iCurEcgCycle == 1; });
    CaptureProtocols::SetOn(false);
    CaptureProtocols::m_images.reset();
    EXPECT_TRUE(ticked);
}

TEST_F(EcgZoneBehaviourTest, TheHistoryKeepsEverySampleForTheHost)
{
    // Collects what the callback receives. The lambda captures nothing, so this object reaches it
    // through the user pointer and has to live as long as calls may come.
    struct Seen {
        std::vector<unsigned char> bytes;
        std::vector<int> positions;
        bool allEcg = true;
    } seen;
    zone->SetNotifyCallback(
        [](void* user, const unsigned char* sample, int position, uData kind, int count) {
            auto* s = static_cast<Seen*>(user);
            s->bytes.push_back(*sample);
            s->positions.push_back(position);
            // Stays false once a single call had another kind or count.
            s->allEcg = s->allEcg && kind == udtECG && count == 1;
        },
        &seen);
    Bytes sent;
    for (int i = 0; i < 10; ++i)
        sent.push_back(static_cast<unsigned char>(i * 7));
    connection.deliver(sent);
    ASSERT_TRUE(runQtUntil([&] { return seen.bytes.size() == 10; }));
    EXPECT_EQ(seen.bytes, sent);
    EXPECT_EQ(seen.positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(seen.allEcg);
    // At 1000 samples a second and 180 seconds this is 180000.
    EXPECT_EQ(zone->GetHistorySize(), 1000 * CZoneECG::kHistorySeconds);
}

TEST_F(EcgZoneBehaviourTest, AWrappedHistoryIsReadFromItsOldestSample)
{
    // 10 samples a second: 1800 in 180 seconds.
    connection.SetECGSamplingInfo(100000, 100000, 100000);
    // Makes the zone size its history again for the new rate.
    zone->Update(true);
    ASSERT_EQ(zone->GetHistorySize(), 1800);
    Bytes sent(2200);
    // A slot's old and new samples differ, since 1800 is no multiple of 251: slot 100 first gets
    // 100 and later, from sample 1900, gets 143. A stale byte would be noticed.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i % 251);
    connection.deliver(sent);
    // 2200 samples in 1800 slots wrap once: the write position ends at 2200 - 1800 = 400, which is
    // also where the oldest sample stands.
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() == 400 && zone->GetEcgHistoryCount() == 1800; }));
    int position = -1;
    const unsigned char* byte = zone->GetHistoryData(700, position);
    // The position handed back is the write position, not the slot read. Index 700 counts from the
    // oldest sample, number 400, and so gives sample 1100.
    EXPECT_EQ(position, 400);
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(*byte, sent[1100]);
    // The index wraps as well: 400 + 1500 = 1900, and 1900 - 1800 = 100.
    EXPECT_EQ(*zone->GetHistoryData(1500, position), sent[1900]) << "slot 100";
}

TEST_F(EcgZoneBehaviourTest, AClipCopyNeitherAttachesNorLeavesADanglingTrace)
{
    connection.deliver(Bytes(300, 60));
    ASSERT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() == 300; }));
    freeze();
    {
        // The inner block ends the copy's life before the checks on the live trace; made owns it,
        // and copy only points to it.
        ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(entry(0).info);
        auto* copy = dynamic_cast<CZoneECG*>(made.get());
        ASSERT_NE(copy, nullptr);
        copy->CopyInit(zone);
        CECGTrace* copied = copy->GetTrace();
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(copied->IsCopy());
        // The copy must not take the place of the live trace as the process's instance, nor run a
        // contact timer of its own.
        EXPECT_EQ(CECGTrace::m_instance.load(), trace);
        EXPECT_EQ(copied->GetHostDisplay(), trace->GetHostDisplay());
        EXPECT_EQ(copy->GetCineCount(), 300);
        EXPECT_EQ(copied->GetContactTimer(), 0u);
        // It draws the frozen cine for the clip.
        DrawingProbe canvas(800, 200);
        copy->DrawCineStorage(&canvas.dc, 100, 0);
        EXPECT_TRUE(canvas.drawnBox().has_value());
    }
    // Destroying the copy must leave the live trace's callbacks and instance pointer alone.
    EXPECT_TRUE(connection.callbacksInstalled());
    EXPECT_EQ(CECGTrace::m_instance.load(), trace);
    // The live trace still takes samples.
    setInt(0, "Freeze state", 0);
    zone->Update(false);
    // Compared with the position found here, because the history goes on from where it stood.
    const int before = zone->GetHistoryPos();
    connection.deliver(Bytes(40, 128));
    EXPECT_TRUE(runQtUntil([&] { return zone->GetHistoryPos() == before + 40; }));
}

} // namespace
