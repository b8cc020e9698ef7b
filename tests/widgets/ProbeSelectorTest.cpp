#include "widgets/CProbeSelector.h"

#include "Presets/ApplicationAssignment.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Presets/PresetFiles.h"
#include "Presets/ProbesMap.h"
#include "platform/ProfileStore.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/MessageQueue.h"
#include "platformgui/QtTestApp.h"
#include "presets/ChangeSetReceiver.h"
#include "presets/PresetFolders.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Probe 6 carries the temperature and angle sensor; 8's name holds a slash.
constexpr const char* kSelectorProbes = R"(<settings><probes>
  <probe id="1" name="C5"/>
  <probe id="2" name="L14"/>
  <probe id="5" name="P4"/>
  <probe id="6" name="T9"><support><tempAngleSensor>1</tempAngleSensor></support></probe>
  <probe id="7" name="AB/12"/>
</probes></settings>)";

class SelectorSystemVariables : public CSystemVariableCollection {
public:
    SelectorSystemVariables()
    {
        const std::wstring path = folder.write("system.lst.xml", R"(<list><variables>
  <variable id="probe id 0" type="integer"/>
  <variable id="probe id 1" type="integer"/>
  <variable id="probe id 2" type="integer"/>
  <variable id="mux version" type="integer"/>
  <variable id="probe connector" type="integer"/>
</variables></list>)");
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(LoadVariables(file.getRootElement(), SOURCE_SYSTEM, nullptr));
    }
    void set(const char* id, int value) { ASSERT_TRUE(SetVariable(id, value, nullptr, UPDATE_NONE)) << id; }
    // Hardware numbering.
    void connectors(int id0, int id1, int id2)
    {
        set("probe id 0", id0);
        set("probe id 1", id1);
        set("probe id 2", id2);
    }

    ScratchFolder folder;
    kvzXMLFile file;
};


COleDateTime g_selectorNow(2026, 3, 1, 10, 0, 0);

class ProbeSelectorTest : public ::testing::Test {
protected:
    ProbeSelectorTest()
    {
        platform::ProfileStore::setFolder(profile.path());
        folders.settings("probes.xml", kSelectorProbes);
        CProbeCollection::getInstance().Load(LOAD_ALL, 0);
        g_selectorNow = COleDateTime(2026, 3, 1, 10, 0, 0);
        CProbeSelector::setClock([] { return g_selectorNow; });
        selector.setSystemVariables(&system);
        AfxSetMainWnd(&host);
        host.CreateEx(0, L"Main", L"", 0, CRect(0, 0, 100, 100), nullptr, 0);
    }
    ~ProbeSelectorTest() override
    {
        AfxSetMainWnd(nullptr);
        CProbeSelector::setClock({});
        platform::ProfileStore::setFolder({});
    }
    void advance(int seconds) { g_selectorNow = g_selectorNow + seconds / 86400.0; }
    // Takes what reached this thread's queue for the main window.
    size_t posted()
    {
        MSG msg;
        while (platform::MessageQueue::current()->peek(msg))
            if (msg.hwnd == host.GetSafeHwnd() && msg.message == 0x8002)
                commands.emplace_back(msg.wParam, msg.lParam);
        return commands.size();
    }
    void storePreset(int probe, const wchar_t* name)
    {
        sysutil::WriteProfileStringW(L"Settings", (L"LastUsedPreset_" + std::to_wstring(probe)).c_str(), name);
    }

    QApplication& app = qtTestApp();
    ScratchFolder profile;
    PresetFolders folders;
    SelectorSystemVariables system;
    CProbeSelector selector;
    CWnd host;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

TEST_F(ProbeSelectorTest, ConnectorsListTheUsableProbesInIndexOrder)
{
    system.connectors(1, 2, 5);
    std::array<int, 3> raw{};
    EXPECT_EQ(selector.getProbes(&raw), (std::array<int, 3>{1, 5, 2}));
    EXPECT_EQ(raw, (std::array<int, 3>{1, 5, 2}));

    system.connectors(31, 99, 2);
    EXPECT_EQ(selector.getProbes(&raw), (std::array<int, 3>{-1, 2, -1}));
    EXPECT_EQ(raw, (std::array<int, 3>{31, 2, 99})) << "read as they are, 31 kept";

    EXPECT_EQ(selector.getConnectorCount(), 3);
}

TEST_F(ProbeSelectorTest, TheTemperatureAngleProbeServesOnlyTheFirstConnectorOfMuxVersionTwo)
{
    system.connectors(6, 6, 6);
    EXPECT_EQ(selector.getProbes(nullptr), (std::array<int, 3>{-1, -1, -1}));
    system.set("mux version", 2);
    EXPECT_EQ(selector.getProbes(nullptr), (std::array<int, 3>{6, -1, -1}));
}

TEST_F(ProbeSelectorTest, WithoutTheMuxBlockTheProbesAreFixed)
{
    sysutil::WriteProfileInt(L"System\\Revisions", L"Mux", 0);
    system.connectors(1, 1, 1);
    EXPECT_EQ(selector.getProbes(nullptr), (std::array<int, 3>{2, 5, 7}));
    CProbeSelector unattached;
    EXPECT_EQ(unattached.getProbes(nullptr), (std::array<int, 3>{2, 5, 7}));
}

TEST_F(ProbeSelectorTest, ChoosingAConnectorSetsTheHardwareNumberThroughTheRegisteredWindow)
{
    system.connectors(1, 2, 5);
    {
        ChangeSetReceiver receiver;
        selector.SelectConnectedProbe(1, L"Chosen");
        receiver.drain();
        ASSERT_EQ(receiver.sets().size(), 1u);
        EXPECT_EQ(receiver.sets()[0], (std::set<std::string>{"probe connector"}));
    }
    EXPECT_EQ(system.GetIntVariable("probe connector", -1), 2);
    EXPECT_EQ(selector.getCurrentConnector(), 1);
    EXPECT_EQ(selector.getCurrentProbe(), 5);
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"Chosen"));
}

TEST_F(ProbeSelectorTest, NextConnectorWalksOnToAnOccupiedOneOrStays)
{
    // Probes on indices 0 and 2: hardware 0 and 1.
    system.connectors(1, 2, 31);
    selector.SelectConnectedProbe(2, L"P");
    ASSERT_EQ(selector.getCurrentConnector(), 2);
    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(99, L"P");
    EXPECT_EQ(selector.getCurrentConnector(), 0);
    EXPECT_EQ(selector.getCurrentProbe(), 1);

    system.connectors(31, 2, 31);
    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(0, L"P");
    EXPECT_EQ(selector.getCurrentConnector(), 0) << "an empty connector keeps the current";
    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(2, L"P");
    ASSERT_EQ(selector.getCurrentConnector(), 2);
    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(99, L"P");
    EXPECT_EQ(selector.getCurrentConnector(), 2) << "no other occupied connector";
}

TEST_F(ProbeSelectorTest, AFailedSelectionHasNoProbeButTheRequestGoesOn)
{
    system.connectors(31, 31, 31);
    selector.SelectConnectedProbe(0, L"P");
    EXPECT_EQ(selector.getCurrentConnector(), -1);
    EXPECT_EQ(selector.getCurrentProbe(), -1);
    EXPECT_EQ(posted(), 1u);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings", L"LastSelectedProbed", 0), -1);

    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(7, L"P");
    EXPECT_EQ(selector.getCurrentProbe(), -1) << "a connector outside the three";
}

TEST_F(ProbeSelectorTest, AcceptedSwitchPostsOnceAndRemembersTheProbe)
{
    system.connectors(1, 2, 5);
    std::vector<std::wstring> lines = LogLineCapture::during([&] {
        selector.SelectConnectedProbe(0, L"ABD-Liver");
        selector.SelectConnectedProbe(1, L"Other");
    });
    EXPECT_EQ(posted(), 1u);
    EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>(1025, 0)));
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings", L"LastSelectedProbed", 0), 1);
    EXPECT_EQ(selector.getCurrentConnector(), 0) << "the pending request wins";
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"ABD-Liver"));

    auto logged = [&](const std::wstring& text) {
        int count = 0;
        for (const std::wstring& line : lines)
            count += line.find(text) != std::wstring::npos;
        return count;
    };
    EXPECT_EQ(logged(L"Selecting probe connector[0], preset[ABD-Liver]. Current connector[-1], probe[-1]"), 1);
    EXPECT_EQ(logged(L"Selected connector[0], probe[1], preset[ABD-Liver]"), 1);
    EXPECT_EQ(logged(L"Selecting probe connector[1], preset[Other]. Current connector[0], probe[1]"), 1)
        << "the dropped request still logs";
    EXPECT_EQ(logged(L"Selected connector"), 1);
    EXPECT_EQ(logged(L"type=\"Application\" id=\"Internal: Select Probe Connector\" param=\"1\""), 1);
    EXPECT_EQ(logged(L"type=\"Application\" id=\"Internal: Select Probe Connector\""), 2);
}

TEST_F(ProbeSelectorTest, SwitchesKeepTheDelayApart)
{
    system.connectors(1, 2, 5);
    selector.SelectConnectedProbe(0, L"P");
    ASSERT_EQ(posted(), 1u) << "the first request is never delayed";
    selector.resetDesiredPreset();

    advance(3);
    selector.SelectConnectedProbe(1, L"P");
    EXPECT_EQ(posted(), 1u);
    EXPECT_EQ(selector.getCurrentConnector(), 0);

    advance(2);
    selector.SelectConnectedProbe(1, L"P");
    EXPECT_EQ(posted(), 2u);
    EXPECT_EQ(selector.getCurrentConnector(), 1);
}

TEST_F(ProbeSelectorTest, DesiredPresetFallsBackToTheCurrentSetupAfterTheReset)
{
    selector.setDesiredPreset(L"ABD-Liver");
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"ABD-Liver"));
    selector.resetDesiredPreset();
    // No mode variable collection: its current setup is empty.
    EXPECT_TRUE(selector.getDesiredPreset().IsEmpty());
}

// Application 1 ("ABD") names a default preset for probe 2 only.
class ProbeSelectorDefaults : public ProbeSelectorTest {
protected:
    ProbeSelectorDefaults()
    {
        const std::wstring path = folders.settings("abd.xml", R"(<application name="Abdomen"><defaultPresets>
  <probe id="2" defaultPreset="Liver"/>
</defaultPresets></application>)");
        PresetUtility::GetApplicationsMap().insert_or_assign(
            static_cast<clinicalApps>(1),
            PresetUtility::ApplicationAssignment(CApplication(static_cast<clinicalApps>(1)),
                                                 presetfiles::documentRoot(path)));
        folders.factoryPreset("GEN-General (L14mm)", R"(probe="2" app="3" master="1" factory="1")");
        folders.factoryPreset("GEN-General (AB 12mm)", R"(probe="7" app="3" master="1" factory="1")");
    }
    ~ProbeSelectorDefaults() override { PresetUtility::GetApplicationsMap().clear(); }
};

TEST_F(ProbeSelectorDefaults, TheApplicationNamesTheDefaultPreset)
{
    folders.userPreset("ABD-Liver (L14mm)", R"(probe="2" app="1" master="0" factory="0")");
    folders.userPreset("ABD-General (AB 12mm)", R"(probe="7" app="1" master="0" factory="0")");
    EXPECT_EQ(selector.GetDefaultSetup(2, 1).str(), std::wstring(L"ABD-Liver (L14mm)"));
    EXPECT_EQ(selector.GetDefaultSetup(7, 1).str(), std::wstring(L"ABD-General (AB 12mm)")) << "a probe the list lacks";
    EXPECT_EQ(selector.GetDefaultSetup(2).str(), std::wstring(L"GEN-General (L14mm)"));
}

TEST_F(ProbeSelectorDefaults, AMissingFileFallsBackToTheMasterSetup)
{
    EXPECT_EQ(selector.GetDefaultSetup(7, 1).str(), std::wstring(L"GEN-General (AB 12mm)"));
    EXPECT_EQ(selector.GetDefaultSetup(7, 12).str(), std::wstring(L"GEN-General (AB 12mm)")) << "an application not mapped";
    EXPECT_TRUE(selector.GetDefaultSetup(42, 1).IsEmpty()) << "an unknown probe";
}

TEST_F(ProbeSelectorDefaults, TheStoredPresetOfTheApplicationWins)
{
    folders.userPreset("ABD-Liver (L14mm)", R"(probe="2" app="1" master="0" factory="0")");
    folders.userPreset("ABD-Stored", R"(probe="2" app="1" master="0" factory="0")");
    folders.factoryPreset("VAS-Stored", R"(probe="2" app="12" master="0" factory="1")");
    storePreset(2, L"ABD-Stored");
    EXPECT_EQ(selector.GetDefaultSetup(2, 1).str(), std::wstring(L"ABD-Stored"));
    storePreset(2, L"VAS-Stored");
    EXPECT_EQ(selector.GetDefaultSetup(2, 1).str(), std::wstring(L"ABD-Liver (L14mm)")) << "another application's preset";
    storePreset(2, L"ABD-Gone");
    EXPECT_EQ(selector.GetDefaultSetup(2, 1).str(), std::wstring(L"ABD-Liver (L14mm)"));
}

TEST_F(ProbeSelectorDefaults, ASwitchWithoutAPresetAsksForTheDefaultOfTheCurrentApplication)
{
    folders.userPreset("ABD-Liver (L14mm)", R"(probe="2" app="1" master="0" factory="0")");
    system.connectors(1, 2, 5);
    selector.SelectConnectedProbe(2, L"");
    EXPECT_EQ(selector.getCurrentProbe(), 2);
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"GEN-General (L14mm)")) << "no application loaded";

    folders.userPreset("ABD-Kidney (P4mm)", R"(probe="5" app="1" master="0" factory="0")");
    CModeVariableCollection modes;
    ASSERT_TRUE(modes.LoadPreset(CPreset(L"ABD-Kidney (P4mm)", CPreset::Any), 5));
    selector.resetDesiredPreset();
    advance(5);
    selector.SelectConnectedProbe(2, L"");
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"ABD-Liver (L14mm)"));
}

TEST_F(ProbeSelectorTest, AStoredNameThatLeavesThePresetFoldersCountsAsEmpty)
{
    folders.factoryPreset("GEN-General (L14mm)", R"(probe="2" app="3" master="1" factory="1")");
    // A file that the name would reach from the user folder.
    folders.root.write("ABD-Escaped.xml", R"(<preset probe="2" app="1" master="0" factory="0"><variables/></preset>)");
    folders.userPreset("sub/ABD-Stored", R"(probe="2" app="1" master="0" factory="0")");
    folders.userPreset("..ABD-Stored", R"(probe="2" app="1" master="0" factory="0")");
    for (const wchar_t* name : {L"../ABD-Escaped", L"sub/ABD-Stored", L"sub\\ABD-Stored", L"..ABD-Stored"}) {
        storePreset(2, name);
        EXPECT_EQ(selector.GetDefaultSetup(2, 1).str(), std::wstring(L"GEN-General (L14mm)")) << name;
    }
}

TEST_F(ProbeSelectorTest, EquivalentSetupSwapsTheProbeNameWhenThatFileExists)
{
    system.connectors(7, 2, 31);
    selector.SelectConnectedProbe(0, L"P");
    ASSERT_EQ(selector.getCurrentProbe(), 7);
    EXPECT_TRUE(selector.GetEquivalentSetup(2).IsEmpty()) << "no setup loaded";

    folders.userPreset("ABD-Liver (AB 12mm)", R"(probe="7" app="1" master="0" factory="0")");
    folders.factoryPreset("ABD-Liver (L14mm)", R"(probe="2" app="1" master="0" factory="1")");
    folders.factoryPreset("ABD-Thyroid (P4mm)", R"(probe="5" app="1" master="0" factory="1")");
    CModeVariableCollection modes;
    ASSERT_EQ(CModeVariableCollection::getInstance(), &modes);
    ASSERT_TRUE(modes.LoadPreset(CPreset(L"ABD-Liver (AB 12mm)", CPreset::Any), 7));

    EXPECT_EQ(selector.GetEquivalentSetup(2).str(), std::wstring(L"ABD-Liver (L14mm)"));
    EXPECT_TRUE(selector.GetEquivalentSetup(7).IsEmpty()) << "the current probe";
    EXPECT_TRUE(selector.GetEquivalentSetup(5).IsEmpty()) << "no such file";
    EXPECT_TRUE(selector.GetEquivalentSetup(42).IsEmpty()) << "an unknown probe";

    selector.resetDesiredPreset();
    EXPECT_EQ(selector.getDesiredPreset().str(), std::wstring(L"ABD-Liver (AB 12mm)")) << "the current setup";

    advance(5);
    selector.SelectConnectedProbe(2, L"");
    EXPECT_TRUE(selector.GetEquivalentSetup(5).IsEmpty()) << "the setup does not name the current probe";
}

} // namespace
