#include "OverlayRig.h"

#include "Presets/CApplication.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/InputMessages.h"
#include "widgets/print/PrintAvailability.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kActionPages = "<Page type=\"0\"/><Page type=\"0\"/><Page type=\"2\"/>";

// Abdomen (3) and the obstetric template (application 1), three pages each,
// the last a fetal page.
class ReportOverlayActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.writeTemplate("abd.rpt.xml", reportXml("Abd", "master template", 1, 3, kActionPages));
        rig.writeTemplate("vas.rpt.xml", reportXml("Vas", "master template", 2, 4, kActionPages));
        rig.writeTemplate("ob.rpt.xml", reportXml("OB", "master template", 6, 1, kActionPages));
        rig.writeTemplate("obgraph.rpt.xml", reportXml("OB graphs", "master template", 7, 5,
                                                        "<Page type=\"0\"/><Page type=\"1\"/>"));
        rig.create();
    }
    void open(int app)
    {
        rig.overlay.SetCurAppID(app);
        ASSERT_EQ(rig.overlay.OpenReport(app, 0, 1, 1), 1);
    }
    int page() const { return rig.overlay.GetCurrentReport()->GetCurPageIndex(); }
    static int action(int id)
    {
        IActionHandler::HandleAction(static_cast<ActionType>(4), id, 0, 0);
        return 0;
    }
    void wheel(short delta)
    {
        CRect place;
        rig.overlay.GetWindowRect(&place);
        rig.overlay.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                                MAKELPARAM(place.left + 100, place.top + 100));
    }
    std::vector<std::wstring> listedApps()
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < rig.overlay.AppList().GetItemCount(); ++i)
            names.push_back(rig.overlay.AppList().GetItemText(i, 0));
        return names;
    }

    OverlayRig rig;
    OverlayStateRecorder states;
};

} // namespace

TEST_F(ReportOverlayActions, PageKeysStopAtTheEndsAndAForwardWheelTurnGoesBack)
{
    open(3);
    action(1);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(states.of(0, L"page"), L"Page|1/3");
    for (int i = 0; i < 3; ++i)
        action(0);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(rig.overlay.GetPage(1), 2);
    EXPECT_EQ(states.of(0, L"page"), L"Page|3/3");
    wheel(120);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(rig.overlay.GetPage(1), 1);
    wheel(-120);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(rig.overlay.DoCommand(0), 0);
}

TEST_F(ReportOverlayActions, TheObstetricKeysFindTheirPagesOrLeaveThePage)
{
    open(3);
    action(0);
    action(14);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(states.of(3, L"graph"), L"0");
    action(10);
    EXPECT_EQ(page(), 1);
    action(13);
    EXPECT_EQ(page(), 2);
    action(12);
    EXPECT_EQ(page(), 0);
    action(17);
    EXPECT_EQ(page(), 0);
}

TEST_F(ReportOverlayActions, GraphKeysMoveTheChartSelectionOnlyOnTheGraphPage)
{
    rig.collection.m_packages.SetApp(5);
    open(5);
    auto* graphs = dynamic_cast<CReportPageOBGraphWnd*>(rig.overlay.GetCurrentReport()->GetPage(1));
    ASSERT_NE(graphs, nullptr);
    graphs->AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 260, 200));
    action(14);
    ASSERT_EQ(page(), 1);
    CListCtrl* list = graphs->GetMmtList();
    ASSERT_NE(list, nullptr);
    list->DeleteAllItems();
    for (const wchar_t* name : {L"HC", L"BPD", L"FL"})
        list->SetItemText(list->InsertItem(list->GetItemCount(), L""), 1, name);
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    const auto selected = [list] { return list->GetNextItem(-1, LVNI_SELECTED); };
    action(10);
    EXPECT_EQ(selected(), 1);
    action(10);
    action(10);
    EXPECT_EQ(selected(), 2) << "the last graph stays selected";
    action(11);
    EXPECT_EQ(selected(), 1);
    // Elsewhere the keys leave the graph page alone.
    action(12);
    ASSERT_EQ(page(), 0);
    action(10);
    EXPECT_EQ(selected(), 1);
}

TEST_F(ReportOverlayActions, DisabledCommandsAndTheViewerWindowTakeEveryAction)
{
    open(3);
    rig.overlay.EnableCommands(0);
    EXPECT_EQ(rig.overlay.DoCommand(0), 0);
    action(2);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(rig.overlay.IsOpen(), 1);
    rig.overlay.EnableCommands(1);

    CWnd viewer;
    viewer.CreateEx(0, nullptr, L"Tovix Report Viewer", 0, CRect(0, 0, 10, 10), nullptr, 0);
    action(0);
    EXPECT_EQ(page(), 0);
    viewer.DestroyWindow();
    action(0);
    EXPECT_EQ(page(), 1);
    action(2);
    EXPECT_EQ(rig.overlay.IsOpen(), 0);
}

TEST_F(ReportOverlayActions, FetusKeysSaveSwitchAndReload)
{
    rig.obstetric(2, 0);
    open(5);
    EXPECT_EQ(states.of(0, L"fetus"), L"Fetus|A/B");
    EXPECT_EQ(states.of(3, L"fetus"), L"1");
    EXPECT_EQ(states.of(2, L"OB"), L"1");
    EXPECT_EQ(states.of(2, L"Cardiac"), L"0");
    // The reloaded report opens at fetus B's page, not at the page left.
    action(0);
    action(6);
    EXPECT_EQ(rig.collection.GetCurrentFetus(), 1);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Obstetrics-fetus1.rpt.xml"));
    ASSERT_NE(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(states.of(0, L"fetus"), L"Fetus|B/B");
    action(7);
    EXPECT_EQ(rig.collection.GetCurrentFetus(), 0);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Obstetrics-fetus2.rpt.xml"));

    // One fetus, or a package collection on another application: no key.
    rig.collection.m_packages.SetApp(7);
    action(0);
    EXPECT_EQ(states.of(3, L"fetus"), L"0");
    EXPECT_EQ(states.of(2, L"Cardiac"), L"1");
    EXPECT_EQ(states.of(2, L"OB"), L"0");
}

TEST_F(ReportOverlayActions, ViewKeysSaveAndReloadTheReport)
{
    open(3);
    // The reloaded report opens at its first page, not at the page left.
    action(0);
    action(8);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Abdomen.rpt.xml"));
    ASSERT_NE(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(rig.overlay.IsOpen(), 1);
    std::filesystem::remove(rig.study / "Abdomen.rpt.xml");
    action(9);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Abdomen.rpt.xml"));
}

TEST_F(ReportOverlayActions, ShowingAndHidingTellTheReportKey)
{
    rig.collection.m_packages.SetApp(4);
    open(4);
    EXPECT_EQ(states.of(1, L""), L"1");
    EXPECT_EQ(states.of(3, L"printDefault"), kvz::print::isDefaultPrinterOffline() ? L"0" : L"1");
    EXPECT_EQ(states.of(2, L"Vascular"), L"1");
    EXPECT_EQ(states.of(3, L"hr"), rig.overlay.GetCurrentReport()->HasHR() ? L"1" : L"0");
    rig.overlay.CloseReport();
    EXPECT_EQ(states.of(1, L""), L"0");
}

TEST_F(ReportOverlayActions, TheApplicationListOffersAvailableApplicationsWithPackages)
{
    CApplication::setAvailability(static_cast<clinicalApps>(7), false);
    open(4);
    action(0);
    rig.overlay.LoadApps(4);
    CApplication::setAvailability(static_cast<clinicalApps>(7), true);
    EXPECT_EQ(listedApps(), (std::vector<std::wstring>{L"Abdomen", L"Vascular", L"Obstetrics"}));
    EXPECT_EQ(rig.overlay.AppList().GetNextItem(-1, LVNI_SELECTED), 1);
    // Its own selection reloads nothing: the report stays at its page.
    EXPECT_EQ(page(), 1);

    // The operator's choice saves the open report and opens the chosen one.
    rig.overlay.AppList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Vascular.rpt.xml"));
    EXPECT_EQ(rig.overlay.GetCurAppID(), 3);
    ASSERT_NE(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetAppID(), 3);
    EXPECT_EQ(rig.collection.m_packages.GetApp(), 3);
}

TEST_F(ReportOverlayActions, TheListShowsOnlyWithTwoApplications)
{
    rig.overlay.ShowWindow(SW_SHOW);
    rig.overlay.AppListReset();
    rig.overlay.AppListAdd(3);
    EXPECT_FALSE(rig.overlay.AppList().IsWindowVisible());
    rig.overlay.AppListAdd(4);
    EXPECT_EQ(listedApps(), (std::vector<std::wstring>{L"Vascular", L"Abdomen"}));
    EXPECT_TRUE(rig.overlay.AppList().IsWindowVisible());
    rig.overlay.ShowWindow(SW_HIDE);
}

TEST_F(ReportOverlayActions, AnUnavailableApplicationIsTakenOnlyWhileNoneIsCurrent)
{
    rig.collection.m_packages.SetApp(7);
    rig.overlay.SetCurAppID(2);
    EXPECT_EQ(rig.overlay.GetCurAppID(), 7);
    rig.overlay.SetCurAppID(3);
    rig.overlay.SetCurAppID(2);
    EXPECT_EQ(rig.overlay.GetCurAppID(), 3);
}

TEST_F(ReportOverlayActions, HeartRateKeysChooseTheReportsSource)
{
    CMeasurementCollection::SetHR(72);
    open(3);
    CMeasurementControl* sections = rig.overlay.GetCurrentReport()->GetMeasurementControl();
    ASSERT_NE(sections, nullptr);
    action(15);
    EXPECT_EQ(sections->GetHRType(), 0);
    // Without a measured rate that source is not taken.
    action(16);
    EXPECT_EQ(sections->GetHRType(), 0);
    action(19);
    EXPECT_EQ(sections->GetHRType(), 3);
    // Ends on the ECG source: the key's channel keeps what it was told last.
    action(18);
    EXPECT_EQ(sections->GetHRType(), 0);
    CMeasurementCollection::SetHR(0);
}
