#include "OverlayRig.h"

#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kLifeCycleThreePages = "<Page type=\"0\"/><Page type=\"0\"/><Page type=\"0\"/>";

// Abdomen 1, a generic template 5 and the obstetric template 6.
void writeLifeCycleTemplates(OverlayRig& rig, bool generic = true)
{
    rig.writeTemplate("abd.rpt.xml", reportXml("Abd", "master template", 1, 3));
    if (generic)
        rig.writeTemplate("gen.rpt.xml", reportXml("Generic", "master template", 5, -1));
    rig.writeTemplate("ob.rpt.xml", reportXml("OB", "master template", 6, 1, kLifeCycleThreePages));
}

int lifeCycleOpen(OverlayRig& rig, int app, int show = 1)
{
    rig.overlay.SetCurAppID(app);
    return rig.overlay.OpenReport(app, 0, show, 1);
}

} // namespace

TEST(ReportOverlayLifeCycle, OpeningTakesTheStudyReportThenTheDefaultTemplateThenTheApplicationsThenTheGenericOne)
{
    OverlayRig rig;
    writeLifeCycleTemplates(rig);
    rig.create();
    rig.writeStudyReport("saved.rpt.xml", reportXml("Saved", "report", 1, 3));

    auto lines = LogLineCapture::during([&] { ASSERT_EQ(lifeCycleOpen(rig, 3), 1); });
    EXPECT_EQ(linesWith(lines, L"Default appID=3 reportID=1").size(), 1u);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetWorksheetPath().str(), (rig.study / "saved.rpt.xml").wstring());
    EXPECT_EQ(rig.overlay.IsOpen(), 1);

    std::filesystem::remove(rig.study / "saved.rpt.xml");
    lines = LogLineCapture::during([&] { ASSERT_EQ(lifeCycleOpen(rig, 3), 1); });
    EXPECT_EQ(linesWith(lines, L"Closing current report 1 Saved").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Creating report 1 Abd based on reportID 1").size(), 1u);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetType(), kReportDocument);

    // Every obstetric application takes the templates of application 1.
    lines = LogLineCapture::during([&] { ASSERT_EQ(lifeCycleOpen(rig, 5), 1); });
    EXPECT_EQ(linesWith(lines, L"Creating report 6 Obstetrics based on appID 1").size(), 1u);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetAppID(), 5);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetPageCount(1), 3);

    lines = LogLineCapture::during([&] { ASSERT_EQ(lifeCycleOpen(rig, 4), 1); });
    EXPECT_EQ(linesWith(lines, L"Opening default report.").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"Opening report 5 Vascular").size(), 1u);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetAppID(), 4);
}

TEST(ReportOverlayLifeCycle, WithoutAnyTemplateForTheApplicationNothingOpens)
{
    OverlayRig rig;
    writeLifeCycleTemplates(rig, false);
    rig.create();
    EXPECT_EQ(lifeCycleOpen(rig, 7), 0);
    EXPECT_EQ(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_EQ(rig.overlay.IsOpen(), 0);
}

// The remembered page belongs to the report and the fetus: fetus B's page
// does not move fetus A's.
TEST(ReportOverlayLifeCycle, AnObstetricReportReopensThePageRememberedForItsFetus)
{
    OverlayRig rig;
    writeLifeCycleTemplates(rig);
    rig.create();
    rig.obstetric(2, 0);
    ASSERT_EQ(lifeCycleOpen(rig, 5), 1);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetCurPageIndex(), 0);
    rig.overlay.DoCommand(0);
    rig.overlay.CloseReport();

    ASSERT_EQ(lifeCycleOpen(rig, 5), 1);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetCurPageIndex(), 1);
    EXPECT_EQ(rig.overlay.GetPage(6), 1);
    rig.collection.SetCurrentFetus(1);
    ASSERT_EQ(lifeCycleOpen(rig, 5), 1);
    EXPECT_EQ(rig.overlay.GetCurrentReport()->GetCurPageIndex(), 0);
    rig.overlay.DoCommand(0);
    rig.overlay.DoCommand(0);
    EXPECT_EQ(rig.overlay.GetPage(7), 2);
    EXPECT_EQ(rig.overlay.GetPage(6), 1);

    rig.overlay.ResetOnNewStudy();
    EXPECT_EQ(rig.overlay.GetPage(7), 0);
}

TEST(ReportOverlayLifeCycle, AReportFileNamedEmedShowsItsStoredValues)
{
    struct Case {
        const char* name;
        bool generated;
    };
    for (const Case& c : {Case{"ER EMED", false}, Case{"eMed", false}, Case{"Abdomen", true}}) {
        SCOPED_TRACE(c.name);
        OverlayRig rig;
        rig.create();
        rig.writeStudyReport("file.rpt.xml", reportXml(c.name, "report", 3, 3));
        ASSERT_EQ(rig.overlay.OpenReport(CString((rig.study / "file.rpt.xml").wstring()), 0, 1, 1), 1);
        EXPECT_EQ(rig.overlay.GetCurAppID(), 3);
        // Generating the data gives the report the study's folder first.
        EXPECT_EQ(!rig.overlay.GetCurrentReport()->GetExamPath().IsEmpty(), c.generated);
    }
}

TEST(ReportOverlayLifeCycle, ClosingSavesStepsBackToTheFirstFetusAndTellsTheHostLast)
{
    OverlayRig rig;
    writeLifeCycleTemplates(rig);
    rig.create();
    CWnd review;
    review.CreateEx(0, nullptr, L"review", WS_VISIBLE, CRect(0, 0, 40, 40), nullptr, 0);
    rig.overlay.SetStudyreview(&review);
    rig.obstetric(3, 1);
    OverlayAppStateRecorder states;
    ASSERT_EQ(lifeCycleOpen(rig, 5), 1);
    EXPECT_FALSE(review.IsWindowVisible());
    rig.collection.SetCurrentFetus(2);

    rig.main.sent.clear();
    rig.overlay.CloseReport();
    EXPECT_EQ(rig.overlay.IsOpen(), 0);
    EXPECT_EQ(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(rig.study / "Obstetrics-fetus3.rpt.xml"));
    EXPECT_EQ(ReportFileRig::xpath(rig.study / "study.xml", "count(/study/measurements)"), "1");
    EXPECT_EQ(rig.collection.GetCurrentFetus(), 1);
    EXPECT_TRUE(review.IsWindowVisible());
    EXPECT_EQ(states.raised, (std::vector<std::pair<int, int>>{{eAppReport, StateChangeInfo::eClosed}}));
    ASSERT_FALSE(rig.main.sent.empty());
    EXPECT_EQ(rig.main.sent.back().message, static_cast<UINT>(CReportOverlay::kReportClosedMessage));
    EXPECT_EQ(rig.main.sent.back().wParam, 0u);
    EXPECT_EQ(rig.main.sent.back().lParam, 0);

    // Opened without being shown, the close raises nothing.
    rig.overlay.SetStudyreview(nullptr);
    states.raised.clear();
    ASSERT_EQ(lifeCycleOpen(rig, 3, 0), 1);
    rig.overlay.CloseReport();
    EXPECT_TRUE(states.raised.empty());
    EXPECT_EQ(rig.sentToMain(CReportOverlay::kReportClosedMessage).size(), 2u);
    review.DestroyWindow();
}

TEST(ReportOverlayLifeCycle, ClosingPopsTheStudyWhenAskedOrWhenAReviewedStudyIsNotTheCurrentOne)
{
    struct Case {
        const char* what;
        bool review;
        int pop;
        bool popped;
    };
    for (const Case& c : {Case{"neither", false, 0, false}, Case{"the flag", false, 1, true},
                          Case{"a review of another study", true, 0, true}}) {
        SCOPED_TRACE(c.what);
        OverlayRig rig;
        writeLifeCycleTemplates(rig);
        rig.create();
        CWnd review;
        if (c.review)
            rig.overlay.SetStudyreview(&review);
        rig.overlay.SetPopStudy(c.pop);
        const XmlText stored("<study/>", rig.scratch.folder);
        rig.collection.pushStudy(stored.root());
        rig.collection.SetFetusCount(3);
        ASSERT_EQ(lifeCycleOpen(rig, 3), 1);
        rig.overlay.CloseReport();
        EXPECT_EQ(rig.collection.GetFetusCount(), c.popped ? 1 : 3);
        if (!c.popped)
            rig.collection.popStudy();
        rig.overlay.SetStudyreview(nullptr);
    }
}

TEST(ReportOverlayLifeCycle, AnEmergencyTemplateOpensAsACopyOfItsMasterUnderTheLowestFreeId)
{
    OverlayRig rig;
    rig.writeTemplate("m.rpt.xml", reportXml("ER", "master template", 1, 3));
    rig.writeTemplate("u.rpt.xml", reportXml("Mine", "user template", 3, 3));
    rig.create();
    rig.overlay.OpenEmedMasterTemplate(1);
    EXPECT_EQ(rig.overlay.IsEmedTemplate(), 1);
    EXPECT_EQ(rig.overlay.IsOpen(), 1);
    ASSERT_EQ(rig.sentToMain(CReportOverlay::kEmedTemplateMessage).size(), 1u);
    EXPECT_EQ(rig.sentToMain(CReportOverlay::kEmedTemplateMessage).front().wParam, 1u);
    CReportWnd* copy = rig.overlay.GetCurrentReport();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName().str(), L"unnamed template");
    EXPECT_EQ(copy->GetID(), 2);
    EXPECT_EQ(copy->GetType(), kReportUserTemplate);
    EXPECT_EQ(rig.overlay.GetTemplateByID(2), nullptr);

    // A user template is opened itself.
    rig.overlay.OpenEmedMasterTemplate(3);
    EXPECT_EQ(rig.overlay.GetCurrentReport(), rig.overlay.GetTemplateByID(3));
}

TEST(ReportOverlayLifeCycle, ClosingAnEmergencyTemplateAsksWhatToDoWithIt)
{
    OverlayRig rig;
    rig.writeTemplate("m.rpt.xml",
                      reportXml("ER", "master template", 1, 3,
                                "<Page type=\"0\"><Control id=\"1\" type=\"1\" tag=\"[TITLE]\" caption=\"x\"/></Page>"));
    rig.writeTemplate("A.rpt.xml", reportXml("A", "user template", 9, 3));
    rig.create();
    const int before = rig.overlay.GetTemplateCount();

    // Cancel keeps it open; a close asked for meanwhile returns at once.
    rig.overlay.OpenEmedMasterTemplate(1);
    bool nestedReturned = false;
    answerSaveTemplate([&](CSaveTemplateDlg& dialog) {
        rig.overlay.CloseReport();
        nestedReturned = dialog.IsWindowVisible() != 0;
        dialog.EndDialog(IDCANCEL);
    });
    rig.overlay.CloseReport();
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(rig.overlay.IsOpen(), 1);
    EXPECT_FALSE(rig.overlay.IsReportClosing());
    EXPECT_TRUE(rig.sentToMain(CReportOverlay::kReportClosedMessage).empty());

    // Saved under a title that a file has: A0, then A1.
    const auto saveAs = [&rig](const wchar_t* title, int app) {
        answerSaveTemplate([title, app](CSaveTemplateDlg& dialog) {
            dialog.GetDlgItem(static_cast<int>(CSaveTemplateDlg::kTitleEditId))->SetWindowText(title);
            dialog.m_app = app;
            dialog.OnOK();
        });
        rig.overlay.CloseReport();
    };
    saveAs(L" A ", 4);
    EXPECT_EQ(rig.overlay.IsOpen(), 0);
    ASSERT_TRUE(std::filesystem::exists(rig.templates / "A0.rpt.xml"));
    EXPECT_EQ(ReportFileRig::xpath(rig.templates / "A0.rpt.xml", "string(//Control[@tag='[TITLE]']/@caption)"), "A");
    EXPECT_EQ(rig.overlay.GetTemplateCount(), before + 1);
    EXPECT_EQ(rig.overlay.GetCurAppID(), 4);
    rig.overlay.OpenEmedMasterTemplate(1);
    saveAs(L"A", 3);
    EXPECT_TRUE(std::filesystem::exists(rig.templates / "A1.rpt.xml"));

    // A template of the list keeps the typed title as its name.
    CReportWnd* a0 = nullptr;
    for (int i = 0; i < rig.overlay.GetTemplateCount(); ++i)
        if (rig.overlay.GetTemplate(i)->GetName().str() == L"A0")
            a0 = rig.overlay.GetTemplate(i);
    ASSERT_NE(a0, nullptr);
    rig.overlay.OpenEmedMasterTemplate(a0->GetID());
    ASSERT_EQ(rig.overlay.GetCurrentReport(), a0);
    const int count = rig.overlay.GetTemplateCount();
    saveAs(L"A", 3);
    EXPECT_EQ(a0->GetName().str(), L"A");
    EXPECT_EQ(rig.overlay.GetTemplateCount(), count);
    EXPECT_FALSE(std::filesystem::exists(rig.templates / "A2.rpt.xml"));

    // Discard forgets the open template; the list keeps it.
    rig.overlay.OpenEmedMasterTemplate(a0->GetID());
    answerSaveTemplate([](CSaveTemplateDlg& dialog) { dialog.EndDialog(CSaveTemplateDlg::kDiscard); });
    rig.overlay.CloseReport();
    EXPECT_EQ(rig.overlay.GetCurrentReport(), nullptr);
    EXPECT_EQ(rig.overlay.GetTemplateByID(a0->GetID()), a0);
    EXPECT_EQ(rig.overlay.IsOpen(), 0);
}
