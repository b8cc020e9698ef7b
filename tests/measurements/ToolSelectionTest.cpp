// The signal templates come before Qt's headers, whose emit macro they
// would otherwise meet.
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CWnd.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The application of the mode variables is the test's to set.
class SelectionCollection : public CMeasurementCollection {
public:
    int application = 0;

protected:
    int ActiveApplication() const override { return application; }
};

// Notes the id of every tool that is triggered.
class TriggerLog {
public:
    // The slot holds this log's address, so a log has to stay where it was created. Triggers sent
    // before it is connected are not counted.
    explicit TriggerLog(CMeasurement& tool)
    {
        slot.bind(this, &TriggerLog::onTrigger);
        tool.m_triggerSignal.connect(&slot);
    }
    void onTrigger(CMeasurement* tool) { ids.push_back(tool->GetID()); }
    std::vector<std::wstring> ids;

private:
    cSlot<TriggerLog, void, CMeasurement*> slot;
};

const std::set<EDisplayType> kB{DISPLAY_B};
const std::set<EDisplayType> kSpectrum{DISPLAY_SPECTRUM};

// Gives each test a collection with loaded packages, a display table and a zone window. A typical
// test switches to a package, creates or completes tools, then calls Activate and looks at which
// tool is active.
class ToolSelectionTest : public ::testing::Test {
protected:
    // The table is static, so its content is copied before this fixture overwrites it and is put
    // back by the destructor.
    ToolSelectionTest() : savedDisplays(TestTool::displaysByType())
    {
        qtTestApp();
        TestTool::registerAll();
        // These rows decide which types fit a display. Types 21, 44 and 20 all show B, but of
        // these just 20 also shows M, which the type change tests depend on.
        TestTool::displaysByType() = {{21, {DISPLAY_B}}, {44, {DISPLAY_B}}, {20, {DISPLAY_B, DISPLAY_M}},
                                      {33, {DISPLAY_M}},  {30, {DISPLAY_SPECTRUM}}, {4, {DISPLAY_SPECTRUM}}};
        zone.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 200, 200), nullptr, 0);
        // Application 6 holds the generic tools, 2 has one package for each auto value, and 7
        // serves as a second application for the velocity tool. The order of types in a list
        // matters: a new Distance tool starts as 21, the first one.
        scratch.settings("measurements.xml", R"(<measurements><application id="6"><package name="General">
          <measurement id="GD" name="Distance" type="21,44,20"><item id="D" name="D"/></measurement>
          <measurement id="GT" name="Time" type="33"><item id="T" name="T"/></measurement>
          <measurement id="GV" name="Velocity" type="4,30"><item id="V" name="V"/></measurement>
          </package></application><application id="2"><package name="Carotid" autoSelect="1">
          <measurement id="A" name="First" type="21" auto="1"><item id="D" name="D"/></measurement>
          <measurement id="B" name="Second" type="21" auto="1"><item id="D" name="D"/></measurement>
          <measurement id="C" name="Third" type="21" auto="1"><item id="D" name="D"/></measurement>
          </package><package name="Repeat">
          <measurement id="R" name="Repeat" type="21" auto="2" autoNum="3"><item id="D" name="D"/></measurement>
          <measurement id="Q" name="Later" type="21" auto="2" autoNum="3"><item id="D" name="D"/></measurement>
          </package></application><application id="7"><package name="Cardiac">
          <measurement id="K" name="Kardia" type="21"><item id="D" name="D"/></measurement>
          </package></application></measurements>)");
        collection.m_packages.Load();
        collection.m_packages.SetApp(2);
    }
    ~ToolSelectionTest() override
    {
        // The collection borrows this pointer, and a test may have aimed it at a local object that
        // is gone by now, so it is reset before anything else runs. The tools are then cleared
        // while their packages still exist.
        collection.m_modeVariables = nullptr;
        collection.Clear();
        CPackage::DeleteAll();
        TestTool::displaysByType() = savedDisplays;
    }

    int packageId(const wchar_t* name) const { return collection.m_packages.GetPackageByName(name, -1).GetID(); }
    void switchTo(const wchar_t* name)
    {
        // A failed ASSERT returns from this helper alone; the test itself carries on, with the
        // collection not cleared.
        ASSERT_TRUE(collection.m_packages.SwitchPackage(packageId(name)));
        // Clearing after the switch makes the test start in the package without tools or earlier
        // measurements.
        collection.Clear();
    }
    // Places the active tool's two calipers, which publishes its distance.
    CMeasurement* completeActive()
    {
        // The cast holds because the tools here come from the creators that registerAll installed.
        auto* active = static_cast<TestTool*>(collection.GetActiveMmt());
        if (!active)
            return nullptr;
        active->SetZoneHandle(zone.GetSafeHwnd());
        active->AddCaliper(UPoint(0, 0));
        // The offsets form a 3-4-5 triangle, so the calipers lie 5000 apart. Both have to be
        // placed before CalcValue can publish a distance.
        active->AddCaliper(UPoint(3000, 4000));
        active->CalcValue();
        return active;
    }
    CMeasurement* complete(const wchar_t* id, const wchar_t* package)
    {
        // The lookup result is dereferenced unchecked, so the id and package must exist in the
        // loaded settings. CreateMmt also makes the new tool the active one, which completeActive
        // then picks up.
        collection.CreateMmt(*collection.findMeasurement(id, package));
        return completeActive();
    }
    std::wstring activeId() const
    {
        return collection.GetActiveMmt() ? collection.GetActiveMmt()->GetID() : L"(none)";
    }

    // Mode variables of the test's own that start in B and also offer M and pulsed-wave Doppler.
    CModeVariableCollection& useModes()
    {
        // The path has to point at the scratch folder and both files have to exist before the
        // collection loads them: the list declares the variables, the set gives their values and
        // the modes on offer.
        std::filesystem::create_directories(scratch.folder.path() / "PresetRoot");
        kvzPath::setPath(kvzPath::PresetRoot, (scratch.folder.path() / "PresetRoot").wstring());
        scratch.folder.write("PresetRoot/imaging.lst.xml", R"(<list><variables>
          <variable id="mode id" type="string"/><variable id="base mode" type="string"/></variables></list>)");
        scratch.folder.write("PresetRoot/imaging.set.xml", R"(<values><variables><variable id="mode id" value="B">
          <range start="B"/><range start="M"/><range start="Pulsed Wave Doppler"/></variable>
          <variable id="base mode" value="B"/></variables></values>)");
        modes = std::make_unique<CModeVariableCollection>(false);
        // EXPECT is used because ASSERT needs a function returning void.
        EXPECT_TRUE(modes->LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        EXPECT_TRUE(modes->LoadDefaultValues(SOURCE_IMAGING));
        // The fixture keeps ownership in modes; the collection just holds the raw pointer.
        collection.m_modeVariables = modes.get();
        return *modes;
    }

    std::map<int, std::set<EDisplayType>> savedDisplays;
    MeasurementScratch scratch;
    CWnd zone;
    SelectionCollection collection;
    std::unique_ptr<CModeVariableCollection> modes;
};

TEST_F(ToolSelectionTest, ActivateTriggersTheLastToolWhenIncomplete)
{
    switchTo(L"Repeat");
    CMeasurement* repeat = collection.CreateMmt(*collection.findMeasurement(L"R", L"Repeat"));
    ASSERT_NE(repeat, nullptr);
    // R has no calipers yet, so it counts as incomplete when Activate looks at it.
    TriggerLog incomplete(*repeat);
    // Left incomplete while no tool is active, as after the operator clicked away.
    collection.m_pActiveMmt = nullptr;
    collection.Activate(kB);
    EXPECT_EQ(incomplete.ids, std::vector<std::wstring>{L"R"});

    CMeasurement* done = complete(L"Q", L"Repeat");
    ASSERT_NE(done, nullptr);
    // A new log, connected after Q was completed, records nothing but what the following Activate
    // does.
    TriggerLog finished(*done);
    collection.Activate(kB);
    EXPECT_TRUE(finished.ids.empty());
}

TEST_F(ToolSelectionTest, GeneralApplicationGivesWayToTheModeVariablesApplication)
{
    // An empty set of mode variables is enough here, because the application number comes from the
    // test's override of ActiveApplication.
    CModeVariableCollection modes(false);
    collection.m_modeVariables = &modes;
    collection.application = 2;
    // Starting in application 6 while the override reports 2 creates the mismatch that Activate
    // has to resolve. It lands on Carotid, the first package of application 2.
    collection.m_packages.SetApp(6);
    collection.Activate(kB);
    EXPECT_EQ(collection.m_packages.GetApp(), 2);
    EXPECT_EQ(collection.m_packages.GetPackage().GetName(), L"Carotid");
    EXPECT_FALSE(collection.GenericOnlyAvailable());
}

TEST_F(ToolSelectionTest, SpectrumWithoutAFittingPackageFallsBackToTheGeneralPackage)
{
    switchTo(L"Carotid");
    // Carotid's tools are all type 21, which shows B alone, so none fits the spectrum and Activate
    // moves to application 6.
    collection.Activate(kSpectrum);
    EXPECT_TRUE(collection.GenericOnlyAvailable());
    EXPECT_EQ(collection.m_packages.GetApp(), 6);
    EXPECT_EQ(collection.m_packages.GetPackage().GetID(), 0);

    // The generic-only state is not permanent: a display that B tools fit ends it.
    collection.Activate(kB);
    EXPECT_FALSE(collection.GenericOnlyAvailable());
}

TEST_F(ToolSelectionTest, AutomaticPackageStartsItsFirstToolStillLackingMeasurements)
{
    switchTo(L"Carotid");
    collection.CreateMmt(*collection.findMeasurement(L"A", L"Carotid"));
    ASSERT_NE(completeActive(), nullptr);
    collection.Activate(kB);
    // A already has its measurement, while B and C have none; B comes first in the package order.
    EXPECT_EQ(activeId(), L"B");
}

TEST_F(ToolSelectionTest, ToolDiscardedIncompleteStartsAgainInItsPackage)
{
    switchTo(L"Repeat");
    collection.CreateMmt(*collection.findMeasurement(L"Q", L"Repeat"));
    // Q has no calipers, so finalizing drops it and the count returns to 0. The following Activate
    // still picks Q, although R stands first in the package.
    EXPECT_TRUE(collection.FinalizeActiveMeasurement());
    EXPECT_EQ(collection.GetMmtCount(), 0);
    collection.Activate(kB);
    EXPECT_EQ(activeId(), L"Q");
    // Starting it keeps it as the one to start.
    collection.Activate(kB);
    EXPECT_EQ(activeId(), L"Q");
    // A count of 1 shows that the second Activate reused the tool instead of adding another.
    EXPECT_EQ(collection.GetMmtCount(), 1);
}

TEST_F(ToolSelectionTest, GenericToolFollowsTheImagingModeAndApplication)
{
    CModeVariableCollection& modes = useModes();

    const struct {
        int mode;
        int application;
        const wchar_t* package;
        const wchar_t* started;
        int type;
    } cases[] = {
        {0, 2, L"Repeat", L"GD", 21}, {1, 2, L"Repeat", L"GT", 33}, {3, 2, L"Repeat", L"GV", 4},
        {3, 7, L"Cardiac", L"GV", 30},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(modes.SetModeID(imagingMode(c.mode))) << c.mode;
        // Both numbers are set alike so that Activate finds no mismatch and stays in the chosen
        // application.
        collection.application = c.application;
        collection.m_packages.SetApp(c.application);
        switchTo(c.package);
        // The display argument is B in every row, so the differing tools come from the imaging
        // mode and not from the display.
        collection.Activate(kB);
        ASSERT_NE(collection.GetActiveMmt(), nullptr) << c.mode;
        EXPECT_EQ(activeId(), c.started) << "mode " << c.mode << ", application " << c.application;
        EXPECT_EQ(collection.GetActiveMmt()->GetType(), c.type) << c.mode;
    }
}

TEST_F(ToolSelectionTest, GenericFallbackCreatesNothingWhenGeneralLacksTheTool)
{
    CModeVariableCollection& modes = useModes();
    scratch.settings("measurements.xml", R"(<measurements><application id="6"><package name="General">
      <measurement id="GD" name="Distance" type="21"><item id="D" name="D"/></measurement>
      </package></application><application id="2"><package name="Repeat">
      <measurement id="R" name="Repeat" type="21"><item id="D" name="D"/></measurement>
      </package></application></measurements>)");
    // The packages from the constructor have to go before Load reads the reduced file, in which
    // General offers Distance but no Time or Velocity.
    CPackage::DeleteAll();
    collection.m_packages.Load();
    collection.m_packages.SetApp(2);
    // In the test above, mode 1 asks for GT. With that tool absent, Distance is not used in its
    // place.
    ASSERT_TRUE(modes.SetModeID(imagingMode(1)));
    collection.application = 2;
    switchTo(L"Repeat");
    collection.Activate(kB);
    EXPECT_EQ(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetMmtCount(), 0);
}

TEST_F(ToolSelectionTest, TurnInTurnOffersTheFirstToolOnlyWhileItHasFewerMeasurements)
{
    switchTo(L"Carotid");
    complete(L"A", L"Carotid");
    complete(L"B", L"Carotid");
    CMeasurement* third = complete(L"C", L"Carotid");
    ASSERT_NE(third, nullptr);
    // A, B and C have one measurement each, so no tool lags behind and the round ends.
    EXPECT_EQ(collection.GetNextMmt(third), nullptr);

    CMeasurement* again = complete(L"C", L"Carotid");
    ASSERT_NE(again, nullptr);
    // C now has two measurements and A one, so the turn goes back to A.
    const CMeasurementDescriptor* next = collection.GetNextMmt(again);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getId(), L"A");
}

TEST_F(ToolSelectionTest, RepeatModeOffersTheToolUntilItsRepetitionCount)
{
    switchTo(L"Repeat");
    // With autoNum 3, the first and second completed R offer R again, and the third hands over to
    // Q, the next tool in the package.
    for (const wchar_t* expected : {L"R", L"R", L"Q"}) {
        CMeasurement* repeat = complete(L"R", L"Repeat");
        ASSERT_NE(repeat, nullptr);
        const CMeasurementDescriptor* next = collection.GetNextMmt(repeat);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getId(), expected);
    }
}

TEST_F(ToolSelectionTest, TypeChangeSkipsTheFollicleTypeAndTellsTheOperator)
{
    switchTo(L"Repeat");
    collection.CreateMmt(*collection.findMeasurement(L"GD", L"General"));
    // From 21 the next type in the list is 44, which shows B too, yet the change goes on to 20.
    std::vector<std::wstring> lines = LogLineCapture::during([&] { EXPECT_TRUE(collection.ChangeActiveType(kB, false)); });
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetType(), 20);
    // The tool of the new type takes the place of the old one, so the count stays at 1.
    EXPECT_EQ(collection.GetMmtCount(), 1);
    // The text is built after the change because it contains the name of the new tool.
    const std::wstring balloon = GetStr("balloon.measurements.header").str() + L" - "
        + GetStr("balloon.measurementtypechanged.msg", L"Distance", collection.GetActiveMmt()->GetToolName().str()).str();
    EXPECT_EQ(linesWith(lines, balloon).size(), 1u);
}

TEST_F(ToolSelectionTest, TypeChangeRefusedChangesNothing)
{
    // With no active tool, both calls report failure.
    EXPECT_FALSE(collection.ChangeActiveType(kB, false));
    EXPECT_FALSE(collection.CheckActiveType(kB));

    switchTo(L"Repeat");
    CMeasurement* distance = collection.CreateMmt(*collection.findMeasurement(L"GD", L"General"));
    // Type 33 is neither in Distance's list nor able to show B, so the same tool object stays
    // active.
    EXPECT_FALSE(collection.ChangeActiveTypeToSpecific(kB, static_cast<eMmtType>(33), false));
    EXPECT_EQ(collection.GetActiveMmt(), distance);
    EXPECT_TRUE(collection.CheckActiveType(kB));
    EXPECT_EQ(collection.GetActiveMmt(), distance);

    // Type 44 is skipped when stepping through the list but accepted when asked for by number.
    EXPECT_TRUE(collection.ChangeActiveTypeToSpecific(kB, static_cast<eMmtType>(44), false));
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetType(), 44);
    // A display the type lacks moves the tool on to one that has it.
    EXPECT_TRUE(collection.CheckActiveType({DISPLAY_M}));
    ASSERT_NE(collection.GetActiveMmt(), nullptr);
    EXPECT_EQ(collection.GetActiveMmt()->GetType(), 20);
}

} // namespace
