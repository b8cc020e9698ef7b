// Before the strategy headers: the display fixtures bring Qt, whose keyword
// macros must come after the display library's signal templates.
#include "display/CollectionFixture.h"

#include "AutoGainFixture.h"

#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <random>

namespace {

using namespace display_test;
using namespace strategy_test;

constexpr UINT kChangeSetMessage = WM_APP + 9;

// The imaging variables that the B display and the automatic B gain share.
const char* const kSharedVariables = R"xml(
  <variable id="B overall gain" type="integer"/>
  <variable id="Auto B Enable" type="integer"/>
  <variable id="Sector Size" type="integer"/>
  <variable id="Line Density (B)" type="integer"/>
  <variable id="ROI Width Percent" type="integer"/>
  <variable id="Max Digital Range (dB)" type="integer"/>
  <variable id="Digital Gain Fixed Amp" type="integer"/>
  <variable id="B IQ Factor" type="integer"/>
  <variable id="UserTGCSensitivity" type="integer"/>
  <variable id="B Digital Gain Offset" type="integer"/>
  <variable id="Brightness Scale (Debug)" type="integer"/>
  <variable id="Output Pivot In" type="integer"/>
  <variable id="Dyn Range Reject (dB)" type="integer"/>
  <variable id="Dyn Range Log Compression(dB)" type="integer"/>
  <variable id="Target Region (TOP)" type="rectangle"/>
  <variable id="Target Region (BOTTOM)" type="rectangle"/>
  <variable id="B Image Rect" type="rectangle"/>
  <variable id="Target Brightness Curve" type="curve"/>
  <variable id="User TGC Curve" type="gaincurve"/>
  <variable id="Auto Gain Curve (Percent)" type="array"/>
)xml";

// The host of the scanner on the test's own thread: the display collection
// with one B display whose gain and gain curve are the shared variables, the
// strategy collection with the automatic B gain, and the host window that
// takes every change set posted to it into the strategies' update passes.
class AutoGainFullRun : public CollectionTest {
protected:
    void SetUp() override
    {
        CollectionTest::SetUp();
        CDisplay::m_modevariables = &shared;
        platform::ProfileStore::setFolder(profile.path());
        sysutil::WriteProfileStringW(L"Settings", L"AutoGainLogPath", logs.path().wstring().c_str());
        setShared();

        LayoutEntry entry{"display 1"};
        entry.type = displayType;
        std::string display = describe(entry);
        const std::string end = "</variables></display>";
        // A lower digital gain floor puts the speckle below the targets at
        // gain 0, and well above them at the top of the gain.
        display.insert(display.rfind(end),
                       R"xml(<variable id="TGC Digital Gain Min Amp in dB" type="integer" value="18"/>
<variable id="B General gain" type="integer.alias" source="imaging" value="B overall gain"/>
<variable id="Auto Gain Curve (Percent)" type="array.alias" source="imaging" value="Auto Gain Curve (Percent)"/>
)xml");
        settings.write("displays.xml", "<displays>" + display + "</displays>");
        settings.write("strategies.xml", Table({Entry("B Auto Gain Control", "gain", autoGainAliases())}));
        collection->Initialize();

        host = platform::createWindow(
            [this](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
                if (message == kChangeSetMessage)
                    receive(std::unique_ptr<VariableChangeSet>(reinterpret_cast<VariableChangeSet*>(lParam)));
                return 0;
            },
            [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); });
        CVariableCollection::SetMessaging(host, kChangeSetMessage);

        // The strategy listens to frames from the displays made after it.
        strategies.Initialize({{SOURCE_IMAGING, &shared}});
        strategies.Create();
        IDisplayCollection::AddFrameListener(&frames);
        ASSERT_TRUE(collection->Create(shared, &parent, false));
        ASSERT_EQ(collection->GetSize(), 1);
        collection->GetAt(0)->Update(true);
        attachRings();
    }
    void TearDown() override
    {
        IDisplayCollection::RemoveFrameListener(&frames);
        collection->Terminate();
        strategies.RemoveAll();
        CVariableCollection::SetMessaging(nullptr, 0);
        platform::destroyWindow(host);
        platform::ProfileStore::setFolder({});
        CollectionTest::TearDown();
    }

    void setShared()
    {
        const std::pair<const char*, int> ints[] = {
            {"B overall gain", 0},
            {"Auto B Enable", 0},
            {"Sector Size", 100},
            {"Line Density (B)", 128},
            {"ROI Width Percent", 80},
            {"Max Digital Range (dB)", 20},
            {"Digital Gain Fixed Amp", 0},
            {"B IQ Factor", 1},
            {"UserTGCSensitivity", 0},
            {"B Digital Gain Offset", 0},
            {"Brightness Scale (Debug)", 100},
            {"Output Pivot In", 255},
            {"Dyn Range Reject (dB)", 20},
            {"Dyn Range Log Compression(dB)", 70},
        };
        for (const auto& [id, value] : ints)
            ASSERT_TRUE(shared.SetVariable(id, value, nullptr, CVariableCollection::UPDATE_NONE)) << id;
        ASSERT_TRUE(
            shared.SetVariable("Target Region (TOP)", URect(0, 0, 100, 50), nullptr, CVariableCollection::UPDATE_NONE));
        ASSERT_TRUE(shared.SetVariable("B Image Rect", URect(setup.prms.m_imageRect), nullptr,
                                       CVariableCollection::UPDATE_NONE));
        ASSERT_TRUE(shared.SetVariable("Target Brightness Curve", UCurve(20, 20, 20, 50), nullptr,
                                       CVariableCollection::UPDATE_NONE));
        ASSERT_TRUE(shared.SetVariable("User TGC Curve", UGainCurve(127), nullptr, CVariableCollection::UPDATE_NONE));
    }
    template <typename T> const T& value(const char* id) const
    {
        return static_cast<CVariable<T>*>(shared.FindVariable(id, false))->GetValue();
    }

    // What the host does with a posted change set: the strategies' update
    // passes, then the displays take the new settings when asked to.
    void receive(std::unique_ptr<VariableChangeSet> changed)
    {
        const CVariableBase* enable = shared.FindVariable("Auto B Enable", false);
        if (changed->count(enable))
            states.push_back(value<int>("Auto B Enable"));
        strategies.UpdateAssigned(*changed);
        if (updateDisplays)
            updateDisplay();
    }
    // The display's own state is shared with the drawing thread: the host
    // pauses the display threads while the display takes new settings.
    void updateDisplay()
    {
        collection->PauseThread();
        collection->GetAt(0)->Update(false);
        collection->UnpauseThread();
    }
    void pump()
    {
        MSG msg;
        while (platform::peekMessage(msg))
            platform::dispatchMessage(msg);
    }
    // Diffuse echo at the carrier: every region of the image carries some.
    std::vector<std::int16_t> speckle()
    {
        std::vector<std::int16_t> rf(static_cast<std::size_t>(lines()) * rfLength());
        std::uniform_real_distribution<double> amplitude(0.3, 1.0), phase(0, 2 * std::numbers::pi);
        for (int line = 0; line < lines(); ++line) {
            double a = 0, p = 0;
            for (int i = 0; i < rfLength(); ++i) {
                if (i % 4 == 0) {
                    a = amplitude(random);
                    p = phase(random);
                }
                rf[static_cast<std::size_t>(line) * rfLength() + i] = static_cast<std::int16_t>(
                    std::lround(echo * a * std::cos(2 * std::numbers::pi * kCarrier * i / kRfRate + p)));
            }
        }
        return rf;
    }
    // One frame through the processing thread and its listeners, then the
    // host's messages.
    void frame()
    {
        const int seen = frames.count();
        const auto rf = speckle();
        for (auto& ring : rings)
            ring->write(rf.data(), ++frameId);
        platform::named::setEvent(CDisplayCollection::GetDataReadyEventHandle());
        ASSERT_TRUE(frames.waitFor(seen + 1));
        pump();
    }
    // Frames until the run is idle again.
    void runToIdle()
    {
        for (int i = 0; i < 12 && !(states.size() > 1 && states.back() == 0); ++i)
            frame();
    }
    // The mean grey value of the last processed frame over each region's depth.
    std::array<double, 3> regionMeans() const
    {
        int counter = 0;
        const CDisplayData record = collection->GetData(udtBPre, counter, 0);
        std::array<double, 3> means{};
        const int bounds[4] = {0, 30, 70, 100};
        for (int r = 0; r < 3 && record.image; ++r) {
            const int y0 = record.height * bounds[r] / 100, y1 = record.height * bounds[r + 1] / 100;
            double sum = 0;
            for (int x = 0; x < record.width; ++x)
                for (int y = y0; y < y1; ++y)
                    sum += record.image[static_cast<std::size_t>(x) * record.height + y];
            means[r] = sum / (record.width * (y1 - y0));
        }
        return means;
    }
    void command(int strategyCommand)
    {
        strategies.DoCommand(StrategyCommand(strategyCommand), 0, 1);
        pump();
    }

    Modes shared{kSharedVariables};
    ScratchFolder profile;
    ScratchFolder logs;
    StrategyCollection strategies;
    CountingListener frames;
    HWND host = nullptr;
    std::vector<int> states;
    bool updateDisplays = true;
    std::string displayType = "B";
    std::mt19937 random{7};
    double echo = 8;
    short frameId = 0;
};

constexpr int kRun = 10;
constexpr int kReset = 9;

// A layout whose one display shows no B image.
class AutoGainWithoutB : public AutoGainFullRun {
protected:
    AutoGainWithoutB() { displayType = "M"; }
};

TEST_F(AutoGainWithoutB, FramesOfDisplaysWithoutBDataChangeNothing)
{
    ASSERT_TRUE(shared.SetVariable("B overall gain", 3000, nullptr, CVariableCollection::UPDATE_NONE));
    const std::vector<int> curve = value<std::vector<int>>("Auto Gain Curve (Percent)");
    command(kRun);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_GE(frames.count(), 3) << "the frames reached the listeners";
    EXPECT_EQ(states, std::vector<int>{1});
    EXPECT_EQ(value<int>("B overall gain"), 3000);
    EXPECT_EQ(value<std::vector<int>>("Auto Gain Curve (Percent)"), curve);
}

// Targets of 20 % of the pivot 255.
constexpr double kTarget = 51;

// Each region's mean nearer the target than before.
void expectNearerTarget(const std::array<double, 3>& before, const std::array<double, 3>& after)
{
    for (int r = 0; r < 3; ++r)
        EXPECT_LT(std::abs(after[r] - kTarget), std::abs(before[r] - kTarget))
            << "region " << r + 1 << ": " << before[r] << " then " << after[r];
}

TEST_F(AutoGainFullRun, AFlatUnsaturatedStartGoesStraightToACurve)
{
    frame();
    const auto before = regionMeans();
    ASSERT_LT(before[0], 50) << "an image darker than the targets";
    command(kRun);
    runToIdle();
    EXPECT_EQ(states, (std::vector<int>{1, 5, 0}));
    const std::vector<int>& curve = value<std::vector<int>>("Auto Gain Curve (Percent)");
    ASSERT_EQ(curve.size(), static_cast<std::size_t>(samples()));
    EXPECT_GT(*std::min_element(curve.begin(), curve.end()), 0) << "more gain everywhere";
    EXPECT_EQ(value<int>("B overall gain"), 0);
    EXPECT_EQ(value<UGainCurve>("User TGC Curve"), UGainCurve(127));
    expectNearerTarget(before, regionMeans());

    // The diagnostic files of the run: the N values of each sequence.
    for (const char* name : {"newOverallTGCPercent", "newprecent", "orgDigiTGCPercent"}) {
        const std::string text = readFileBytes(logs.path() / (std::string(name) + "_dynamicreceptionfunction_.csv"));
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), samples()) << name;
        EXPECT_EQ(text.find('\n'), std::string::npos) << name;
    }

    // Reset: the curve is cleared and the next new frame ends it.
    states.clear();
    command(kReset);
    runToIdle();
    EXPECT_EQ(states, (std::vector<int>{2, 0}));
    EXPECT_EQ(value<std::vector<int>>("Auto Gain Curve (Percent)"), std::vector<int>(samples(), 0));
}

// The operator's gain is replaced by the curve: whatever it was, the run
// settles on the same image, each region at its target within a fifth.
TEST_F(AutoGainFullRun, TheSettledImageIsTheSameWhateverTheOperatorsGainWas)
{
    std::vector<std::array<double, 3>> settled;
    for (int gain : {-1000, 0, 1000}) {
        SCOPED_TRACE(gain);
        command(kReset);
        runToIdle();
        ASSERT_TRUE(shared.SetVariable("B overall gain", gain, nullptr, CVariableCollection::UPDATE_NONE));
        updateDisplay();
        frame();
        states.clear();
        command(kRun);
        runToIdle();
        ASSERT_EQ(states.back(), 0);
        EXPECT_EQ(value<int>("B overall gain"), 0);
        frame();
        const auto means = regionMeans();
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(means[r], kTarget, 0.2 * kTarget) << "region " << r + 1;
        settled.push_back(means);
    }
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(settled[0][r], settled[1][r], 3) << "region " << r + 1;
        EXPECT_NEAR(settled[2][r], settled[1][r], 3) << "region " << r + 1;
    }
}

TEST_F(AutoGainFullRun, ASaturatedStartResetsTheOperatorsGainFirst)
{
    ASSERT_TRUE(shared.SetVariable("B overall gain", 3000, nullptr, CVariableCollection::UPDATE_NONE));
    ASSERT_TRUE(shared.SetVariable("User TGC Curve", UGainCurve(180), nullptr, CVariableCollection::UPDATE_NONE));
    updateDisplay();
    frame();
    const auto before = regionMeans();
    ASSERT_GT(before[0], 70) << "an image brighter than the targets";

    // The host leaves the display with its old settings for a while: the
    // frames it makes meanwhile are not the ones to measure.
    updateDisplays = false;
    command(kRun);
    frame();
    EXPECT_EQ(states, (std::vector<int>{1, 3}));
    EXPECT_EQ(value<int>("B overall gain"), 0);
    EXPECT_EQ(value<UGainCurve>("User TGC Curve"), UGainCurve(127));
    EXPECT_EQ(value<std::vector<int>>("Auto Gain Curve (Percent)"), std::vector<int>(samples(), 0));
    frame();
    EXPECT_EQ(states.back(), 3) << "a frame made with the old gain";
    updateDisplay();
    frame();
    EXPECT_EQ(states.back(), 5);
    frame();
    EXPECT_EQ(states.back(), 5) << "a frame made without the curve";
    updateDisplay();
    frame();
    EXPECT_EQ(states, (std::vector<int>{1, 3, 5, 0}));
    expectNearerTarget(before, regionMeans());
}

} // namespace
