/*
 * Checks how the measurement page on the console's touch module follows the measurement collection
 * and steers it. The fixture loads a small tool file and connects the page logic to a simulated
 * serial module. A change in the collection posts a refresh message to the page's window, while a
 * touch calls straight into the collection. Tests either take that message out of the queue to
 * inspect it, or run the GUI loop before they read the rebuilt labels. Values in the module arrive
 * over the serial line, so tests wait for them.
 */
#include "ConsoleTestBench.h"
#include "MeasurementPageRig.h"

#include "AmuletTestKit.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Zones/CZone.h"
#include "Zones/CZoneCollection.h"
#include "console/Amulet.h"
#include "platform/Window.h"
#include "platform/gui/MessageBox.h"
#include "simulators/SerialSimulatedAmulet.h"
#include "sysutil/SerialPortNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// In the 4D mode only live 3D is measured: "Doppler" and the tool "D" do
// not fit it. "M" has two methods, "F" measures per fetus. Application 2 is
// not available.
constexpr const char* kAmuletMmtFile = R"(<measurements>
  <application id="1">
    <package name="Liver">
      <measurement id="L" name="L" type="40"/><measurement id="D" name="D" type="16"/>
      <measurement id="M" name="M" type="40,41"/><measurement id="F" name="F" type="40" fetus="1"/>
    </package>
    <package name="Doppler"><measurement id="P" name="P" type="16"/></package>
    <package name="Kidney"><measurement id="K" name="K" type="40"/></package>
  </application>
  <application id="2"><package name="Heart"><measurement id="H" name="H" type="40"/></package></application>
  <application id="3"><package name="Gen"><measurement id="X" name="X" type="40"/></package></application>
</measurements>)";

class AmuletMeasurementPageTest : public MeasurementPageRig {
protected:
    // Port 4 is mapped to the simulator before it is opened. The result is checked with EXPECT_EQ
    // because the ASSERT macros contain a return, which a constructor does not accept.
    AmuletMeasurementPageTest()
    {
        CZone::m_modevariables = &modes;
        fourD();
        params.zoneCollection = &zones;
        applyParams();
        system.ToggleUserModeMeasurements();
        loadPackages(kAmuletMmtFile, 1);
        switchTo(L"Liver");
        SerialPortNames::SetDevicePath(4, module.slavePath());
        EXPECT_EQ(1, amulet.OpenPort(4, 0, 0));
    }
    ~AmuletMeasurementPageTest() override
    {
        // The answerer is global and may hold a lambda that refers to a finished test's locals, so
        // it is removed first. The static zone pointer is reset so that it does not carry over
        // into the next test.
        platform::gui::setMessageBoxAnswerer({});
        amulet.ClosePort();
        SerialPortNames::ResetDevicePaths();
        CZone::m_modevariables = nullptr;
    }
    void switchTo(const wchar_t* name)
    {
        ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(name, -1).GetID()));
    }
    CMeasurementDescriptor& tool(const wchar_t* id) { return *collection.findMeasurement(id, L"Liver"); }
    // The refresh waiting for the page window, taken out of its queue.
    std::optional<std::pair<WPARAM, LPARAM>> takeRefresh()
    {
        // Nothing waiting gives an empty optional, which differs from every pair, so a comparison
        // with the expected parameters also fails if no refresh was posted.
        MSG waiting;
        if (!platform::removePostedMessage(amulet.GetSafeHwnd(), CAmulet::kLoadMeasurements, waiting))
            return std::nullopt;
        return std::pair{waiting.wParam, waiting.lParam};
    }
    // Discards refreshes without handling them, so that a later takeRefresh sees just what the
    // test's own steps posted.
    void drainRefreshes()
    {
        while (takeRefresh()) {
        }
    }
    // Runs the GUI thread until the posted refreshes were handled.
    void refresh()
    {
        EXPECT_TRUE(runQtUntil([&] {
            MSG waiting;
            if (!platform::removePostedMessage(amulet.GetSafeHwnd(), CAmulet::kLoadMeasurements, waiting))
                return true;
            // The queue is probed by taking the message out, so a refresh that is found goes back
            // with the same parameters for the loop to deliver. The wait ends at the first probe
            // that finds none.
            platform::postMessage(amulet.GetSafeHwnd(), CAmulet::kLoadMeasurements, waiting.wParam, waiting.lParam);
            return false;
        }, kConsolePatienceMs));
    }
    std::vector<std::wstring> bodyLabels(int page = 0)
    {
        std::vector<std::wstring> labels;
        for (const AmuletButton& button : amulet.BodyPages().at(static_cast<std::size_t>(page)))
            labels.push_back(button.label);
        return labels;
    }
    std::vector<std::wstring> headerLabels()
    {
        std::vector<std::wstring> labels;
        for (const AmuletButton& button : amulet.HeaderPages().at(0))
            labels.push_back(button.label);
        return labels;
    }
    const AmuletButton& body(int slot) { return amulet.BodyPages().at(0)[static_cast<std::size_t>(slot)]; }
    // The text of a body slot as the module keeps it, after the length and
    // value bytes of the limited form.
    std::string moduleText(int slot) { return module.stringVariable(static_cast<uint8_t>(0xC6 - (4 + slot))).substr(2); }
    bool shows(int page) { return eventually([&] { return module.page() == page; }); }
    // Touch numbers 0 to 3 are the header slots and the body follows from 4, so body slot 12 is
    // touch 16. The module's variables count down from 0xC6 by the same number: body slot 1 is
    // touch 5 and variable 0xC1.
    void touchBody(int slot) { amulet.OnTouchScreen(4 + slot); }

    // Members are destroyed in reverse order, so the page logic goes before the simulated module
    // and the zones it works with.
    CZoneCollection zones;
    SerialSimulatedAmulet module;
    TestAmulet amulet;
};

} // namespace

TEST_F(AmuletMeasurementPageTest, BurstsOfCollectionSignalsPostOneRefreshThatAsksForAllTheyAsked)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    drainRefreshes();
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(nullptr, collection.CreateMmt(tool(L"L")));
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{0, 1}), takeRefresh());
    EXPECT_FALSE(takeRefresh());

    collection.CreateMmt(tool(L"L"));
    switchTo(L"Kidney");
    collection.CreateMmt(tool(L"L"));
    // Creating tools sets the second parameter and the package switch adds the first. The switch
    // comes between two creations, so the merged message must keep what was asked before and after
    // it: {0, 1} becomes {1, 1} and stays that way.
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{1, 1}), takeRefresh());
    EXPECT_FALSE(takeRefresh());
}

TEST_F(AmuletMeasurementPageTest, ToolsDeletedByAClearPostNothingAndItsEndPostsOnce)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    for (int i = 0; i < 3; ++i)
        collection.CreateMmt(tool(L"L"));
    drainRefreshes();
    // Runs before the page's own slot when the clear ends.
    struct ClearEnd {
        HWND window;
        std::optional<bool> postedDuringClear;
        void onClear(bool starting)
        {
            MSG waiting;
            if (!starting)
                postedDuringClear = platform::removePostedMessage(window, CAmulet::kLoadMeasurements, waiting);
        }
    } end{amulet.GetSafeHwnd(), std::nullopt};
    cSlot<ClearEnd, void, bool> watcher;
    watcher.bind(&end, &ClearEnd::onClear);
    collection.m_onClearTools.connect(&watcher, false);

    collection.Clear();
    // An optional holding false proves two things: the end of the clear was signalled, and no
    // refresh was waiting at that moment although three tools had been deleted.
    EXPECT_EQ(std::optional<bool>(false), end.postedDuringClear);
    EXPECT_EQ((std::pair<WPARAM, LPARAM>{0, 1}), takeRefresh());
    EXPECT_FALSE(takeRefresh());
    EXPECT_EQ(0, collection.GetMmtCount());
}

TEST_F(AmuletMeasurementPageTest, PackagesAsTabsToolsWithCountsAndMethodsThenTheCommands)
{
    collection.SetFetusCount(2);
    stored(L"L", L"first");
    stored(L"L", L"second");
    collection.CreateMmt(tool(L"L"));
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    EXPECT_TRUE(amulet.Frozen());
    ASSERT_TRUE(shows(41));
    EXPECT_EQ((std::vector<std::wstring>{L"Liver", L"Kidney", L"", L""}), headerLabels());
    EXPECT_TRUE(amulet.HeaderPages().at(0)[0].selected);
    EXPECT_FALSE(amulet.HeaderPages().at(0)[1].selected);

    ASSERT_EQ(1u, amulet.BodyPages().size());
    const std::vector<std::wstring> labels = bodyLabels();
    // Two measurements are stored and a third tool of the same kind is active: the label counts
    // the stored ones, hence (2), and the active one selects the button.
    EXPECT_EQ(L"(2) L", labels[0]);
    EXPECT_EQ(L"mmtL", body(0).key);
    EXPECT_TRUE(body(0).selected);
    EXPECT_EQ(L"F", labels[2]);
    // Commands are packed against the end of the sixteen slots, so five of them start at slot 16 -
    // 5 = 11.
    EXPECT_EQ((std::vector<std::wstring>(labels.begin() + 11, labels.end())),
              (std::vector<std::wstring>{L"Fetus A/B", L"Clear", L"Worksheet", L"Generic", L"Select App"}));
    EXPECT_EQ(3, body(12).attribute);
    // The method marks travel in the module's two-byte form.
    EXPECT_TRUE(eventually([&] { return moduleText(1) == "M \x10\x4B|\x10\x5B"; }));
    EXPECT_EQ(3, module.byteVariable(0xC6 - 4));

    touchBody(11);
    EXPECT_EQ(1, collection.GetCurrentFetus());
    refresh();
    EXPECT_EQ(L"Fetus B/B", bodyLabels()[11]);
}

TEST_F(AmuletMeasurementPageTest, TouchesCreateToolsSwitchPackagesAndClear)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    EXPECT_FALSE(body(1).selected);
    // Slot 1 is M because D is left out in this mode without a gap. The tool exists right after
    // the touch; the selection shows once the refresh was handled.
    touchBody(1);
    ASSERT_NE(nullptr, collection.GetActiveMmt());
    EXPECT_EQ(L"M", collection.GetActiveMmt()->GetID());
    refresh();
    EXPECT_TRUE(body(1).selected);

    amulet.OnTouchScreen(1);
    EXPECT_EQ(L"Kidney", collection.m_packages.GetPackage().GetName());
    refresh();
    EXPECT_TRUE(amulet.HeaderPages().at(0)[1].selected);
    EXPECT_EQ(L"K", bodyLabels()[0]);

    touchBody(12);
    EXPECT_EQ(0, collection.GetMmtCount());
}

TEST_F(AmuletMeasurementPageTest, GenericTakesTheGeneralApplicationAndCalcsOnlyReturnsToAPackageSeen)
{
    // No package has been remembered yet, as the page was not shown, so the press has nothing to
    // return to and the current package stays.
    amulet.OnMmtButtonPressed(2, CAmulet::MmtCalcs, -1);
    EXPECT_EQ(1, collection.m_packages.GetApp());
    EXPECT_EQ(L"Liver", collection.m_packages.GetPackage().GetName());

    // Showing the page remembers the specific package.
    switchTo(L"Kidney");
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    collection.m_packages.SetApp(3);
    amulet.OnMmtButtonPressed(2, CAmulet::MmtCalcs, -1);
    EXPECT_EQ(1, collection.m_packages.GetApp());
    EXPECT_EQ(L"Kidney", collection.m_packages.GetPackage().GetName());

    ASSERT_EQ(L"Generic", body(14).label);
    touchBody(14);
    EXPECT_EQ(CPackage::kGeneralApplication, collection.m_packages.GetApp());
}

TEST_F(AmuletMeasurementPageTest, TheApplicationChoiceListsAvailableApplicationsWithPackages)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    touchBody(15);
    ASSERT_TRUE(shows(54));
    EXPECT_EQ(L"Select Application", headerLabels()[0]);
    // 2 "Cardiology" has packages but is not available.
    const std::vector<std::wstring> labels = bodyLabels();
    EXPECT_EQ(L"Abdomen", labels[0]);
    EXPECT_EQ(L"General", labels[1]);
    EXPECT_TRUE(body(0).selected);
    // Slots and application ids differ: application 2 is skipped without a gap, so slot 1 stands
    // for application 3. The choice has to go by param.
    EXPECT_EQ(3, body(1).param);
    EXPECT_EQ(L"Clear Exam", labels[14]);
    EXPECT_EQ(L"Back...", labels[15]);

    touchBody(1);
    EXPECT_EQ(3, collection.m_packages.GetApp());
    EXPECT_EQ(L"Gen", collection.m_packages.GetPackage().GetName());
    refresh();
    EXPECT_TRUE(shows(41));
    EXPECT_EQ(L"Gen", headerLabels()[0]);
}

TEST_F(AmuletMeasurementPageTest, ClearExamAsksFirstWithTheLcdDisabled)
{
    collection.CreateMmt(tool(L"L"));
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    touchBody(15);
    std::vector<std::wstring> asked;
    bool disabledWhileAsked = false;
    int answer = IDNO;
    // Called from within the touch, so the LCD state can be sampled while the question is open.
    // The answer is captured by reference, so changing it later changes the reply without a new
    // answerer.
    platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        asked.push_back(request.text);
        disabledWhileAsked = !amulet.Enabled();
        EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), request.type);
        return answer;
    });
    touchBody(14);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(L"This will delete all measurements in the exam.\nDo you want to continue?", asked[0]);
    EXPECT_TRUE(disabledWhileAsked);
    EXPECT_TRUE(amulet.Enabled());
    // A No also leaves the application choice up, which is why the same slot can be touched again
    // below.
    EXPECT_EQ(1, collection.GetMmtCount());

    answer = IDYES;
    touchBody(14);
    EXPECT_EQ(0, collection.GetMmtCount());
    EXPECT_TRUE(amulet.Enabled());
}

TEST_F(AmuletMeasurementPageTest, WorksheetAsksTheHostForTheReportAndReturnsToTheParameters)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    touchBody(13);
    const auto commands = mainWindow.received(WM_APP + 2);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(WPARAM(28), commands[0].wParam);
    EXPECT_EQ(CAmulet::ConfigParams, amulet.Config());
}

TEST_F(AmuletMeasurementPageTest, TheKnobIsTheMeasurementsOnlyWithZones)
{
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    ASSERT_NE(nullptr, collection.CreateMmt(tool(L"M")));
    EXPECT_TRUE(amulet.OnKnob(0, true));
    EXPECT_TRUE(amulet.OnKnob(1, false));

    // A change in params takes effect through applyParams. Without zones the page declines the
    // knob and returns false, even though a tool was created before.
    params.zoneCollection = nullptr;
    applyParams();
    EXPECT_FALSE(amulet.OnKnob(0, true));
}

TEST_F(AmuletMeasurementPageTest, OutsideTheMeasuringModeNothingIsBuilt)
{
    // Undoes the toggle of the constructor. LoadConfig still succeeds, and since no page exists
    // the lists are checked with empty() instead of the label helpers, whose at() would throw.
    system.ToggleUserModeMeasurements();
    ASSERT_TRUE(amulet.LoadConfig(CAmulet::ConfigMeasurements));
    EXPECT_TRUE(amulet.BodyPages().empty());
    EXPECT_TRUE(amulet.HeaderPages().empty());
}
