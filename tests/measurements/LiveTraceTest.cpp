#include "ManualTimers.h"
#include "MeasurementScratch.h"
#include "TestTool.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "platform/MessageQueue.h"
#include "platform/MultimediaTimers.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A live trace tool that counts its recomputations.
class CountingTool : public TestTool {
public:
    void CalcValue() override { ++calls; }
    static inline int calls = 0;
};

// A collection whose active application the test chooses.
class AppCollection : public CMeasurementCollection {
public:
    int application = 0;

protected:
    int ActiveApplication() const override { return application; }
};

void pumpMessages()
{
    MSG msg;
    while (platform::peekMessage(msg))
        platform::dispatchMessage(msg);
}

class LiveTraceTest : public ::testing::Test {
protected:
    LiveTraceTest()
    {
        CMeasurementFactory::RegisterClass(CMeasurementFactory::GetClassName(static_cast<eMmtType>(16)),
                                           [](bool) -> CMeasurement* { return new CountingTool; });
        CMeasurementCollection::SetTimerService(&timers);
        collection = std::make_unique<AppCollection>();
        collection->m_modeVariables = &modes;
        CountingTool::calls = 0;
    }
    ~LiveTraceTest() override
    {
        collection.reset();
        CMeasurementCollection::UnloadRTSAMmts();
        CMeasurementCollection::SetTimerService(nullptr);
        TestTool::registerAll();
    }

    void liveTrace(const std::string& packages)
    {
        scratch.settings("measurements.xml", R"(<measurements><application id="2" name="Vascular"/>
          <application name="Live Trace">)" + packages + "</application></measurements>");
    }
    static std::size_t itemCount(const CMeasurement* tool)
    {
        std::vector<CToolItem> items;
        tool->GetItems(items);
        return items.size();
    }
    static CMeasurement* toolOf(int application)
    {
        const auto found = CMeasurementCollection::m_rtsaMMTs.find(application);
        return found == CMeasurementCollection::m_rtsaMMTs.end() ? nullptr : found->second.get();
    }

    MeasurementScratch scratch;
    ManualTimers timers;
    CModeVariableCollection modes{false};
    std::unique_ptr<AppCollection> collection;
    HWND window = reinterpret_cast<HWND>(0x1234);
};

const char* const kTwoApplications = R"(
  <package appID="1"><measurement><item name="PS" id="PS" unit="cm/s"/></measurement></package>
  <package appID="3"><measurement><item name="PS" id="PS" unit="cm/s"/><item name="ED" id="ED"/></measurement>
  </package>)";

TEST_F(LiveTraceTest, AReloadKeepsOnlyTheActiveApplicationsSelection)
{
    liveTrace(kTwoApplications);
    collection->application = 3;
    ASSERT_TRUE(collection->LoadRTSAMMTs());
    ASSERT_EQ(CMeasurementCollection::m_rtsaMMTs.size(), 2u);
    EXPECT_EQ(CMeasurementCollection::GetRTSAMmt(), nullptr);

    ASSERT_TRUE(collection->InitRTSA(window));
    EXPECT_EQ(CMeasurementCollection::GetRTSAMmt(), toolOf(3));
    EXPECT_EQ(toolOf(3)->GetType(), static_cast<eMmtType>(16));
    EXPECT_EQ(toolOf(3)->GetID(), L"__AUTOTRACE__");
    EXPECT_EQ(itemCount(toolOf(3)), 2u);

    ASSERT_TRUE(collection->LoadRTSAMMTs());
    ASSERT_NE(toolOf(3), nullptr);
    EXPECT_EQ(CMeasurementCollection::GetRTSAMmt(), toolOf(3));

    // An application without a tool keeps the selection.
    collection->application = 5;
    EXPECT_TRUE(collection->InitRTSA(window));
    EXPECT_EQ(CMeasurementCollection::GetRTSAMmt(), toolOf(3));
    // Without mode variables nothing is selected.
    CMeasurementCollection::UnloadRTSAMmts();
    collection->LoadRTSAMMTs();
    collection->application = 1;
    collection->m_modeVariables = nullptr;
    collection->InitRTSA(window);
    EXPECT_EQ(CMeasurementCollection::GetRTSAMmt(), nullptr);
}

TEST_F(LiveTraceTest, PackagesWithoutAnIdReplaceThePreviousOnesToolAndGatherAllTheirItems)
{
    liveTrace(R"(<package appID="2"><measurement><item name="A" id="A"/></measurement></package>
      <package><measurement><item name="PS" id="PS"/><item name="ED" id="ED"/></measurement>
        <measurement><item name="RI" id="RI"/><item name="PI" id="PI"/><item name="S/D" id="SD" visible="0"/>
        </measurement></package>
      <package appID="4"><measurement/></package>)");
    ASSERT_TRUE(collection->LoadRTSAMMTs());
    ASSERT_EQ(CMeasurementCollection::m_rtsaMMTs.size(), 1u);
    ASSERT_NE(toolOf(2), nullptr);
    EXPECT_EQ(itemCount(toolOf(2)), 5u);

    liveTrace("");
    EXPECT_TRUE(collection->LoadRTSAMMTs());
    EXPECT_TRUE(CMeasurementCollection::m_rtsaMMTs.empty());
    std::filesystem::remove(scratch.folder.path() / "Settings" / "measurements.xml");
    EXPECT_FALSE(collection->LoadRTSAMMTs());
    EXPECT_TRUE(CMeasurementCollection::m_rtsaMMTs.empty());
}

TEST_F(LiveTraceTest, OneTimerWhoseTicksRecomputeOnTheGuiThread)
{
    liveTrace(kTwoApplications);
    collection->application = 1;
    collection->LoadRTSAMMTs();
    collection->InitRTSA(window);

    collection->SetRTSATimer(true);
    collection->SetRTSATimer(true);
    EXPECT_EQ(timers.running(), 1u);
    timers.fireAll();
    EXPECT_EQ(CountingTool::calls, 0);
    pumpMessages();
    EXPECT_EQ(CountingTool::calls, 1);

    // A reload stops the timer.
    collection->LoadRTSAMMTs();
    EXPECT_EQ(timers.running(), 0u);
    collection->InitRTSA(window);
    collection->SetRTSATimer(true);
    timers.fireAll();
    collection.reset();
    EXPECT_EQ(timers.running(), 0u);
    pumpMessages();
    EXPECT_EQ(CountingTool::calls, 1);

    // The next collection has a window of its own for the ticks.
    collection = std::make_unique<AppCollection>();
    ASSERT_TRUE(platform::postMessage(CMeasurementCollection::GetMessageWindow(),
                                      CMeasurementCollection::kSolveRTSAMessage, 0, 0));
    pumpMessages();
    EXPECT_EQ(CountingTool::calls, 2);
}

} // namespace
