// The measurement framework's signal templates come before Qt's headers.
#include "Measurements/CMeasurementCollection.h"

#include "EcgZoneFixture.h"
#include "ZoneCollectionFixture.h"
#include "ZoneDialogDriver.h"

#include "Measurements/CMeasurement.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CAttrDlgMmts.h"
#include "Zones/CZoneMeasurementControl.h"
#include "Zones/CZoneECG.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "commonui/CMainThreadWnd.h"
#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/MessageBox.h"
#include "platformgui/DrawingProbe.h"
#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

using zones_test::placedVariables;
using zones_test::ZoneCollectionTest;
using zones_test::zoneEntry;

namespace {

// Three applications: 5 with two packages, 8 with one, 6 with two. Tests rely on the names, the
// counts and on 5 being first in the list. D2 has two types, 21 and 37, and so offers two methods;
// the fetus attribute is on the tools of Fetal.
constexpr const char* kControlPackages = R"(<measurements><application id="5"><package name="Fetal">
  <measurement id="D1" name="Dist" type="21" fetus="1"><item id="DST" name="D"/></measurement>
  <measurement id="D2" name="Other" type="21,37" fetus="1"><item id="DST" name="D"/></measurement>
  </package><package name="Second">
  <measurement id="D3" name="Third" type="21"><item id="DST" name="D"/></measurement>
  </package></application><application id="8"><package name="Gyn">
  <measurement id="G1" name="Gyn" type="21"><item id="DST" name="D"/></measurement>
  </package></application><application id="6"><package name="Abdomen">
  <measurement id="A1" name="Length" type="21"><item id="DST" name="D"/></measurement>
  <measurement id="PW_CARDIAC_" name="Peak" type="7"><item id="V" name="V"/></measurement>
  </package><package name="Volume">
  <measurement id="V1" name="Depth" type="21"><item id="DST" name="D"/></measurement>
  </package></application></measurements>)";

// A main window that keeps the commands posted to it.
class ReportWindow : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes the one command message out and hands the rest to CWnd, so that creating and
        // destroying the window still work. A test must let events run before it looks into
        // commands.
        if (message == CZoneMeasurementControl::kMainWindowCommand) {
            commands.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Supplies what the zones reach through static members: measurements, system variables, developer
// mode and console type. These are shared by the whole process, so what SetUp() changes has to be
// undone in TearDown().
class MeasurementControlZoneTest : public ZoneCollectionTest {
protected:
    void SetUp() override
    {
        ZoneCollectionTest::SetUp();
        std::filesystem::create_directories(folder.path() / "UserSettings");
        kvzPath::setPath(kvzPath::UserSettings, (folder.path() / "UserSettings").wstring());
        // The file has to be there before Load(), and the packages loaded before application 5 can
        // be selected.
        folder.write("measurements.xml", kControlPackages);
        mmts = std::make_unique<CMeasurementCollection>();
        mmts->m_packages.Load();
        mmts->m_packages.SetApp(5);
        CZone::m_measurements = mmts.get();
        // This flips the mode rather than setting it: the first call turns measuring on, a second
        // one, as in the visibility test, turns it off.
        system.ToggleUserModeMeasurements();
        CZone::m_systemvariables = &system;
        utilsOrvena::DevMode = true;
        // Saved before -1, which means no console, replaces it; TearDown() puts it back.
        console = utilsOrvena::GetConsoleType();
        utilsOrvena::SetConsoleType(EConsoleType(-1));
    }
    void TearDown() override
    {
        // The zones go first, while the measurements and system variables they reach through CZone
        // still exist.
        collection.reset();
        CECGConnection::m_instance = nullptr;
        mmts->Clear();
        CZone::m_measurements = nullptr;
        CZone::m_systemvariables = nullptr;
        mmts.reset();
        CPackage::DeleteAll();
        utilsOrvena::DevMode = false;
        utilsOrvena::SetConsoleType(console);
        // An answerer may hold references to locals of the test that set it, such as asked, so it
        // must not outlive that test.
        platform::gui::setMessageBoxAnswerer({});
        ZoneCollectionTest::TearDown();
    }
    // The control zone beside a B image overlay, as the collection makes them.
    CZoneMeasurementControl* control(const CRect& rect = CRect(0, 0, 500, 200))
    {
        layout(zoneEntry(R"(id="o" name="Overlay" type="Measurement Overlay" container="0")",
                         placedVariables(CRect(0, 0, 100, 100)) +
                             R"x(<variable id="Type (req)" type="string" value="B"/>
)x") +
               zoneEntry(R"(id="m" name="Mmt" type="Measurement Control" container="0")",
                         placedVariables(rect) + R"(<variable id="Btn - Inner Edge" type="color"/>
<variable id="Btn - Text" type="color"/>
)"));
        // The result is null if the layout made no such zone. Update(true) runs here so that tests
        // start from a zone that has taken up its variables.
        auto* zone = dynamic_cast<CZoneMeasurementControl*>(collection->FindType(ZONE_MEASUREMENT_CONTROL));
        if (zone)
            zone->Update(true);
        return zone;
    }
    std::vector<std::wstring> captions(const CZoneMeasurementControl* zone) const
    {
        std::vector<std::wstring> out;
        for (const auto& button : zone->GetButtons())
            out.push_back(button->m_caption.str());
        return out;
    }
    CMmtButton* button(CZoneMeasurementControl* zone, const std::wstring& caption)
    {
        // Needs the exact caption, and captions change: Dist becomes 2 Dist once two are placed.
        // The button stays owned by the zone, so fetch the pointer again after anything that
        // rebuilds the buttons.
        for (const auto& b : zone->GetButtons())
            if (b->m_caption.str() == caption)
                return b.get();
        return nullptr;
    }
    void click(CZoneMeasurementControl* zone, const std::wstring& caption)
    {
        // Calls the mouse handlers directly, without Qt events: the move comes first, as with a
        // real mouse, then the release at the same point.
        CMmtButton* b = button(zone, caption);
        ASSERT_NE(b, nullptr) << caption;
        zone->MouseMove(b->m_rect.CenterPoint());
        zone->MouseChangeVariableValueRelease(b->m_rect.CenterPoint());
    }
    CRect listRect(CZoneMeasurementControl* zone, CComboBox& list)
    {
        CRect rect;
        list.GetWindowRect(&rect);
        zone->ScreenToClient(&rect);
        return rect;
    }

    std::unique_ptr<CMeasurementCollection> mmts;
    // Not in use until a test puts it into CECGConnection::m_instance.
    zones_test::TestEcgConnection ecgConnection;
    CSystemVariableCollection system;
    EConsoleType console = EConsoleType(-1);
};

} // namespace

TEST_F(MeasurementControlZoneTest, ShownOnlyInDeveloperModeWithoutAConsoleWhileMeasuring)
{
    CZoneMeasurementControl* zone = control();
    EXPECT_TRUE(zone->IsShown());
    EXPECT_TRUE(zone->IsWindowVisible());
    // Each condition is broken alone and put back before the next: developer mode off, then a
    // console of type 4, then measuring off. The last check shows that the zone returns without
    // being made again.
    utilsOrvena::DevMode = false;
    zone->Update(false);
    EXPECT_FALSE(zone->IsShown());
    EXPECT_FALSE(zone->IsWindowVisible());
    utilsOrvena::DevMode = true;
    utilsOrvena::SetConsoleType(EConsoleType(4));
    zone->Update(false);
    EXPECT_FALSE(zone->IsShown());
    utilsOrvena::SetConsoleType(EConsoleType(-1));
    system.ToggleUserModeMeasurements();
    zone->Update(false);
    EXPECT_FALSE(zone->IsShown());
    system.ToggleUserModeMeasurements();
    zone->Update(false);
    EXPECT_TRUE(zone->IsShown());
}

TEST_F(MeasurementControlZoneTest, TheListsStackBelowTwoHundredFiftyPixels)
{
    CZoneMeasurementControl* narrow = control(CRect(0, 0, 240, 300));
    const CRect apps = listRect(narrow, narrow->GetAppList());
    const CRect packages = listRect(narrow, narrow->GetPackageList());
    EXPECT_GT(packages.top, apps.top);
    EXPECT_EQ(packages.left, apps.left);
    // The narrow zone goes with its old collection, so narrow must not be used from here on; apps
    // and packages are copies.
    collection = std::make_unique<CZoneCollection>();
    CZoneMeasurementControl* wide = control(CRect(0, 0, 250, 300));
    const CRect wideApps = listRect(wide, wide->GetAppList());
    const CRect widePackages = listRect(wide, wide->GetPackageList());
    EXPECT_EQ(widePackages.top, wideApps.top);
    // Half of 250: side by side, the second list starts in the middle.
    EXPECT_EQ(widePackages.left, 125);
}

TEST_F(MeasurementControlZoneTest, TheButtonsFillColumnsOfNinetyOrFiftyPixels)
{
    CZoneMeasurementControl* zone = control(CRect(0, 0, 500, 200));
    const int listBottom = listRect(zone, zone->GetPackageList()).bottom;
    // A case is the button count, then the buttons in a row and their width. 12 buttons fit three
    // rows of 5, each (500 - 5) / 5 - 5 = 94 wide. 20 would need four such rows where there is
    // height for three, so they go in rows of 10, each (500 - 5) / 10 - 5 = 44 wide after rounding
    // down.
    const std::pair<int, std::pair<int, int>> cases[] = {{12, {5, 94}}, {20, {10, 44}}};
    for (const auto& [count, layout] : cases) {
        zone->SetZoneRect(CRect(0, 0, 500, listBottom + 3 * 35));
        zone->SetupWindow();
        // Tops up the buttons that SetupWindow() has left, so count is the total and not the
        // number added.
        while (zone->GetButtons().size() < std::size_t(count))
            zone->AddButton(CString(L"b"), -1, true);
        ASSERT_TRUE(zone->LayoutButtons());
        const auto& buttons = zone->GetButtons();
        EXPECT_EQ(buttons[0]->m_rect.Width(), layout.second) << count;
        EXPECT_EQ(buttons[layout.first]->m_rect.left, 5) << count;
        EXPECT_GT(buttons[layout.first]->m_rect.top, buttons[0]->m_rect.top) << count;
        // Last button of the first row: 5 + 99 * 4 = 401 for the wide ones, 5 + 49 * 9 = 446 for
        // the narrow.
        EXPECT_EQ(buttons[layout.first - 1]->m_rect.left, 5 + (layout.second + 5) * (layout.first - 1)) << count;
    }
}

TEST_F(MeasurementControlZoneTest, ToolButtonsCountTheirMeasurements)
{
    CZoneMeasurementControl* zone = control();
    EXPECT_EQ(captions(zone), (std::vector<std::wstring>{L"Dist", L"Other", L"Clear", L"Clear Exam", L"Method", L"Report"}));
    // Two distances placed on the overlay.
    auto* overlay = dynamic_cast<CZoneMeasurementOverlay*>(collection->FindType(ZONE_MEASUREMENT_OVERLAY));
    ASSERT_NE(overlay, nullptr);
    overlay->LockMouse(nullptr);
    mmts->SetVariable(mvMicronsX, 100, overlay->GetSafeHwnd());
    mmts->SetVariable(mvMicronsY, 100, overlay->GetSafeHwnd());
    const auto packed = [&](int x, int y) {
        // The screen position is packed as in a mouse message: y in the upper 16 bits, x in the
        // lower. Screen (10, 40) gives 40 * 65536 + 10 = 2621450. The casts to 16 bits keep a
        // negative x from spilling into the y half.
        POINT screen{x, y};
        overlay->ClientToScreen(&screen);
        return static_cast<long>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(screen.y)) << 16) |
                                 static_cast<std::uint16_t>(screen.x));
    };
    for (int i = 0; i < 2; ++i) {
        mmts->CreateMmt(*mmts->findMeasurement(L"D1", L"Fetal"));
        EXPECT_TRUE(zone->GetButtons()[0]->m_active);
        // Two actions 1 at the start and one action 0 at the end complete a distance. The end is
        // at y = 40 + i, so the second is a pixel longer than the first.
        overlay->DoCaliperAction(1, packed(10, 10));
        overlay->DoCaliperAction(1, packed(10, 10));
        overlay->DoCaliperAction(0, packed(10, 40 + i));
    }
    EXPECT_EQ(zone->GetButtons()[0]->m_caption.str(), L"2 Dist");
    EXPECT_TRUE(zone->GetButtons()[0]->m_marked);
    EXPECT_FALSE(zone->GetButtons()[1]->m_marked);
    // The mark is drawn in the caption's colour at the corner.
    DrawingProbe drawn(500, 200);
    zone->Draw(&drawn.dc);
    const CRect first = zone->GetButtons()[0]->m_rect;
    const CRect second = zone->GetButtons()[1]->m_rect;
    const auto corner = [&](const CRect& r) {
        // Looks for a pixel that is not the face grey 0x82 in a box of 9 by 11 near the upper left
        // corner, where a mark would be.
        return drawn.boxWhere(RECT{r.left + 3, r.top + 3, r.left + 12, r.top + 14},
                              [&](int x, int y) { return drawn.at(x, y) != RGB(0x82, 0x82, 0x82); });
    };
    EXPECT_TRUE(corner(first));
    EXPECT_FALSE(corner(second));
}

TEST_F(MeasurementControlZoneTest, TheFetusButtonStepsThroughTheFetuses)
{
    // Set before the zone is made, so the button is there from the start. The caption shows the
    // current fetus before the slash and the last one after it, C for three.
    mmts->SetFetusCount(3);
    CZoneMeasurementControl* zone = control();
    ASSERT_NE(button(zone, L"Fetus (A/C)"), nullptr);
    click(zone, L"Fetus (A/C)");
    EXPECT_EQ(mmts->GetCurrentFetus(), 1);
    EXPECT_NE(button(zone, L"Fetus (B/C)"), nullptr);
    mmts->SetFetusCount(1);
    // With one fetus there is nothing to step through, so the two tools and four commands remain.
    zone->LoadButtons();
    EXPECT_EQ(captions(zone).size(), 6u);
}

TEST_F(MeasurementControlZoneTest, CommandButtons)
{
    ReportWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // Report goes to the application's main window, so this one takes that place until the end of
    // the test.
    AfxSetMainWnd(&main);
    CZoneMeasurementControl* zone = control();
    mmts->CreateMmt(*mmts->findMeasurement(L"D1", L"Fetal"));
    std::vector<std::wstring> asked;
    platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        asked.push_back(request.text);
        return IDNO;
    });
    click(zone, L"Clear Exam");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(mmts->GetMmtCount(), 1);
    click(zone, L"Report");
    // The command is posted, not sent, so it arrives once events are run.
    EXPECT_TRUE(runQtUntil([&] { return !main.commands.empty(); }));
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0].first, WPARAM(28));
    // "Back..." is offered only in the general volume package.
    EXPECT_EQ(button(zone, L"Back..."), nullptr);
    // host has to be the main window again before main is destroyed and leaves scope.
    AfxSetMainWnd(&host);
    main.DestroyWindow();
}

TEST_F(MeasurementControlZoneTest, TheRefreshMessageSelectsTheApplication)
{
    CZoneMeasurementControl* zone = control();
    ASSERT_EQ(zone->GetAppList().GetCount(), 3);
    zone->SendMessage(CZoneMeasurementControl::kRefreshMessage, WPARAM(8), 0);
    EXPECT_EQ(mmts->m_packages.GetApp(), 8);
    EXPECT_EQ(captions(zone).front(), L"Gyn");
    zone->SendMessage(CZoneMeasurementControl::kRefreshMessage, WPARAM(99), 0);
    EXPECT_EQ(mmts->m_packages.GetApp(), 8);
    zone->GetAppList().SetCurSel(0);
    // -1 names no application: the one chosen in the list is taken, and entry 0 is application 5.
    zone->SendMessage(CZoneMeasurementControl::kRefreshMessage, WPARAM(-1), 0);
    EXPECT_EQ(mmts->m_packages.GetApp(), 5);
    EXPECT_EQ(captions(zone).front(), L"Dist");
}

TEST_F(MeasurementControlZoneTest, ThePropertiesDialogWritesTheColoursOnlyOnOk)
{
    CZoneMeasurementControl* zone = control();
    const auto innerEdge = [&] { return zone->GetColorVariable("Btn - Inner Edge", 1); };
    const COLORREF before = innerEdge();
    const auto edit = [before](CAttrDlgMmts& open) {
        // The lambda runs twice. Meeting the old colour again the second time shows that Cancel
        // wrote nothing.
        EXPECT_EQ(open.m_innerEdge.GetColour(), before);
        EXPECT_EQ(open.m_outerEdge.GetColour(), COLORREF(0x5A5A5A));
        open.m_innerEdge.SetColour(RGB(1, 2, 3));
    };
    // Has to be set up before ShowPropertiesDlg(), which does not return until the dialog is
    // closed.
    zones_test::whileZoneDialogRuns<CAttrDlgMmts>(edit, IDCANCEL);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDCANCEL);
    EXPECT_EQ(innerEdge(), before);
    zones_test::whileZoneDialogRuns<CAttrDlgMmts>(edit, IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(innerEdge(), RGB(1, 2, 3));
}

TEST_F(MeasurementControlZoneTest, ClearExamAnsweredYesReloadsTheMeasurements)
{
    CZoneMeasurementControl* zone = control();
    mmts->CreateMmt(*mmts->findMeasurement(L"D1", L"Fetal"));
    ASSERT_EQ(mmts->GetMmtCount(), 1);
    platform::gui::setMessageBoxAnswerer([](const platform::gui::MessageBoxRequest& request) {
        EXPECT_EQ(request.type, UINT(MB_YESNO | MB_ICONQUESTION));
        return IDYES;
    });
    click(zone, L"Clear Exam");
    EXPECT_EQ(mmts->GetMmtCount(), 0);
}

TEST_F(MeasurementControlZoneTest, APackageSwitchRebuildsTheButtons)
{
    CZoneMeasurementControl* zone = control();
    ASSERT_EQ(zone->GetPackageList().GetCount(), 2);
    zone->GetPackageList().SetCurSel(1);
    // SetCurSel() does not notify the parent as a user's choice would, so the test sends the
    // selection change itself: list id in the low word, notification in the high word.
    zone->SendMessage(WM_COMMAND, MAKEWPARAM(CZoneMeasurementControl::kPackageListId, CBN_SELCHANGE), 0);
    EXPECT_EQ(mmts->m_packages.GetPackage().GetName(), L"Second");
    EXPECT_EQ(captions(zone).front(), L"Third");
    // A fetal package without fetuses offers no fetus button.
    EXPECT_EQ(button(zone, L"Fetus (A/B)"), nullptr);
}

TEST_F(MeasurementControlZoneTest, TheGeneralPackages)
{
    CZoneMeasurementControl* zone = control();
    zone->SendMessage(CZoneMeasurementControl::kRefreshMessage, WPARAM(6), 0);
    ASSERT_EQ(mmts->m_packages.GetApp(), 6);
    // A spectral tool whose id lacks the application's token has no button.
    ASSERT_EQ(mmts->m_packages.GetPackage().GetName(), L"Abdomen");
    EXPECT_EQ(captions(zone).front(), L"Length");
    EXPECT_EQ(button(zone, L"Peak"), nullptr);
    EXPECT_EQ(button(zone, L"Back..."), nullptr);
    // Only the general volume package has the way back, to the general application.
    zone->GetPackageList().SetCurSel(1);
    zone->SendMessage(WM_COMMAND, MAKEWPARAM(CZoneMeasurementControl::kPackageListId, CBN_SELCHANGE), 0);
    ASSERT_EQ(mmts->m_packages.GetPackage().GetName(), L"Volume");
    ASSERT_NE(button(zone, L"Back..."), nullptr);
    EXPECT_FALSE(button(zone, L"Back...")->m_light);
    click(zone, L"Back...");
    EXPECT_EQ(mmts->m_packages.GetApp(), 6);
    EXPECT_EQ(zone->GetPackageList().GetCount(), 2);
}

TEST_F(MeasurementControlZoneTest, AToolWithTwoMethodsAnnouncesItsMethod)
{
    // The two %s take the tool's name and its method; the table has to be loaded before the tip is
    // made.
    KvzTString::loadStringTable(folder.write("strings.txt", "balloon.measurements.header=Measuring\n"
                                                            "balloon.measurementtypechanged.msg=%s by %s\n"));
    ASSERT_TRUE(CMainThreadWnd::Create());
    const auto tip = [] { return CMainThreadWnd::Instance()->ToolTip().GetToolTipWindow(); };
    CZoneMeasurementControl* zone = control();
    mmts->CreateMmt(*mmts->findMeasurement(L"D1", L"Fetal"));
    // D2 has types 21 and 37 and so two methods; D1 has one and must stay silent, which is why a
    // single tip is expected.
    CMeasurement* two = mmts->CreateMmt(*mmts->findMeasurement(L"D2", L"Fetal"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getDescriptor().getSubTypes().size(), 2u);
    EXPECT_TRUE(zone->GetButtons()[1]->m_active);
    EXPECT_FALSE(zone->GetButtons()[0]->m_active);
    // The tip shows up after events have run, and tip() may be null until then.
    ASSERT_TRUE(runQtUntil([&] { return tip() && tip()->shownCount() == 1; }));
    EXPECT_EQ(tip()->title(), L"Measuring");
    // rfind() with position 0 tests for the beginning; the method's name after it is left open.
    EXPECT_EQ(tip()->text().rfind(L"Other by ", 0), 0u);
    CMainThreadWnd::Destroy();
    KvzTString::unloadStringTable();
}

TEST_F(MeasurementControlZoneTest, TheOverlayGivesMeasurementsTheHeartRateOfTheEcgZone)
{
    CECGConnection::m_instance = &ecgConnection;
    const std::string overlayEntry = zoneEntry(R"(id="o" name="Overlay" type="Measurement Overlay" container="0")",
                                               placedVariables(CRect(0, 0, 100, 100)) +
                                                   R"x(<variable id="Type (req)" type="string" value="B"/>
)x");
    const auto overlayZone = [&] {
        // Looked up anew on each call, because the second layout() replaces the zones.
        return dynamic_cast<CZoneMeasurementOverlay*>(collection->FindType(ZONE_MEASUREMENT_OVERLAY));
    };
    // The cut at the end relies on ecgVariables() starting with the text of standardVariables().
    layout(overlayEntry + zoneEntry(R"(id="ecg" name="ECG" type="ECG" container="0")",
                                    placedVariables(CRect(0, 100, 500, 200)) +
                                        zones_test::ecgVariables().substr(zones_test::standardVariables().size())));
    auto* ecg = dynamic_cast<CZoneECG*>(collection->FindType(ZONE_ECG));
    ASSERT_NE(ecg, nullptr);
    ASSERT_NE(overlayZone(), nullptr);
    ecg->Update(true);
    ecgConnection.message(ECG_INFO_HEART_RATE, 72);
    ASSERT_EQ(ecg->GetHR(), 72);
    // The rate is static, so it is set to 0 first: the 72 must then come from the overlay's
    // Update().
    CMeasurementCollection::SetHR(0);
    overlayZone()->Update(false);
    EXPECT_EQ(CMeasurementCollection::GetHR(), 72);

    // Without an ECG zone the rate is 0 again.
    layout(overlayEntry);
    ASSERT_EQ(collection->FindType(ZONE_ECG), nullptr);
    // The 72 from before is still stored at this point, so the 0 must be written by this Update().
    overlayZone()->Update(false);
    EXPECT_EQ(CMeasurementCollection::GetHR(), 0);
}
