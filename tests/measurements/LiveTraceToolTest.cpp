// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CRTSAMmt.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CaliperToolClasses.h"

#include "DopplerFixtures.h"
#include "ManualTimers.h"
#include "commonui/CaptureProtocols.h"
#include "platform/MessageQueue.h"
#include "platform/gui/CWnd.h"
#include "platformgui/DrawingProbe.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>

namespace {

constexpr int kApplication = 7;

// A collection whose active application the test chooses.
class LiveToolAppCollection : public CMeasurementCollection {
protected:
    int ActiveApplication() const override { return kApplication; }
};

const char* const kLiveItems[] = {"PSV", "EDV", "MV", "AT", "RI", "PI", "SD", "PGr", "MGr", "VTI", "HR"};

class LiveTraceToolTest : public ::testing::Test {
protected:
    LiveTraceToolTest() : buffers(GeneratedEnvelope::cycles(3))
    {
        qtTestApp();
        RegisterCaliperToolClasses();
        std::string items;
        for (const char* item : kLiveItems)
            items += std::string("<item name=\"") + item + "\" id=\"" + item + "\"/>";
        scratch.settings("measurements.xml", "<measurements><application name=\"Live Trace\"><package appID=\"" +
                                                 std::to_string(kApplication) + "\"><measurement>" + items +
                                                 "</measurement></package></application></measurements>");
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 400, 400), nullptr, 0);
        CMeasurementCollection::SetTimerService(&timers);
        collection = std::make_unique<LiveToolAppCollection>();
        collection->m_modeVariables = &modes;
        collection->m_traceData = &buffers.data;
        collection->SetVariable(mvLRP, 10000, zone.GetSafeHwnd());
        collection->LoadRTSAMMTs();
        collection->InitRTSA(zone.GetSafeHwnd());
        collection->SetRTSATimer(true);
    }
    ~LiveTraceToolTest() override
    {
        CaptureProtocols::m_bOn = false;
        collection.reset();
        CMeasurementCollection::UnloadRTSAMmts();
        CMeasurementCollection::SetTimerService(nullptr);
    }

    CRTSAMmt& tool() { return dynamic_cast<CRTSAMmt&>(*CMeasurementCollection::GetRTSAMmt()); }
    std::optional<double> result(const wchar_t* name)
    {
        for (const CMeasurementValue* value : tool().GetSubMeasurements()) {
            if (value && value->getToolItem().getName() == name)
                return value->getValue().getValue();
        }
        return std::nullopt;
    }
    // One tick: the timer posts from its own thread, the window's thread
    // computes.
    void tick()
    {
        std::thread timer([this] { timers.fireAll(); });
        timer.join();
        MSG msg;
        while (platform::peekMessage(msg))
            platform::dispatchMessage(msg);
    }
    double expected(int cycle, CDopplerTrace::TraceValue kind, double velocityPerBin = 0.01)
    {
        CDopplerTrace trace;
        trace.SetVelocityPerBin(velocityPerBin);
        trace.SetMsPerSample(10);
        for (int k = 0; k < buffers.data.getSetSize(); ++k)
            trace.AddSample(buffers.envelope()[k]);
        trace.Analyze();
        return static_cast<float>(trace.GetValue(cycle, kind));
    }

    MeasurementScratch scratch;
    DopplerScalingScope scaling;
    TraceBuffers buffers;
    CWnd zone;
    ManualTimers timers;
    CModeVariableCollection modes{false};
    std::unique_ptr<LiveToolAppCollection> collection;
};

TEST_F(LiveTraceToolTest, TicksComputeOnTheMessageWindowsThreadTheLastCycleEndingBeforeTheCurrentLine)
{
    ASSERT_NE(CMeasurementCollection::GetRTSAMmt(), nullptr);
    buffers.currentLine = 250;
    std::thread timer([this] { timers.fireAll(); });
    timer.join();
    // Posted only: nothing computed on the timer's thread.
    EXPECT_FALSE(result(L"PSV"));
    tick();

    // Cycle 1 ends at line 200, cycle 2 only at 299.
    EXPECT_EQ(tool().GetPeakMarker(), 106);
    EXPECT_EQ(tool().GetMinimumMarker(), 100);
    EXPECT_EQ(tool().GetEndMarker(), 200);
    EXPECT_EQ(*result(L"PSV"), expected(1, CDopplerTrace::PSV));
    EXPECT_EQ(*result(L"VTI"), expected(1, CDopplerTrace::VTI));
    EXPECT_NEAR(*result(L"HR"), 60, 1e-4);
    EXPECT_NEAR(*result(L"AT"), 0.06, 1e-6);

    // No cycle has ended yet: cycle 0.
    buffers.currentLine = 50;
    tick();
    EXPECT_EQ(tool().GetEndMarker(), 100);
    EXPECT_EQ(tool().GetPeakMarker(), 6);
}

TEST_F(LiveTraceToolTest, CaptureProtocolKeepsOnlyTheTimeIntegralAndTheRate)
{
    buffers.currentLine = 250;
    tick();
    ASSERT_TRUE(result(L"PSV"));
    CaptureProtocols::m_bOn = true;
    tick();
    for (const char* item : kLiveItems) {
        const std::wstring name(item, item + std::strlen(item));
        EXPECT_EQ(result(name.c_str()).has_value(), name == L"VTI" || name == L"HR") << item;
    }
    EXPECT_EQ(*result(L"VTI"), expected(1, CDopplerTrace::VTI));
}

TEST_F(LiveTraceToolTest, ModeApplicationSevenGivesMagnitudesOfTheSameCycle)
{
    ApplicationModes cardiac(scratch, kApplication);
    collection->SetVariable(mvInvert, 1, zone.GetSafeHwnd());
    tool().SetVariables();
    buffers.currentLine = 250;
    tick();
    EXPECT_EQ(*result(L"PSV"), -expected(1, CDopplerTrace::PSV, -0.01));
    EXPECT_GT(*result(L"MV"), 0);
    EXPECT_EQ(*result(L"EDV"), expected(1, CDopplerTrace::EDV, -0.01));
    EXPECT_LT(*result(L"EDV"), 0);
}

TEST_F(LiveTraceToolTest, FlatSweepRemovesEverythingAndArrowsFollowTheFftSize)
{
    buffers.currentLine = 250;
    tick();
    DrawingProbe probe(400, 200);
    tool().DrawArrows(&probe.dc, CRect(0, 0, 400, 200));
    // Peak of cycle 1 at line 106 (bin 14): row 14 / 128 x 200 = 21.
    EXPECT_EQ(probe.at(106, 18), RGB(255, 255, 0));
    EXPECT_EQ(probe.at(104, 11), RGB(255, 255, 0));

    for (int k = 0; k < buffers.data.getSetSize(); ++k)
        buffers.envelope()[k] = 40;
    tick();
    for (const char* item : kLiveItems) {
        const std::wstring name(item, item + std::strlen(item));
        EXPECT_FALSE(result(name.c_str())) << item;
    }
    EXPECT_EQ(tool().GetPeakMarker(), -1);
    DrawingProbe none(400, 200);
    tool().DrawArrows(&none.dc, CRect(0, 0, 400, 200));
    EXPECT_EQ(none.drawnCount(), 0);
}

} // namespace
