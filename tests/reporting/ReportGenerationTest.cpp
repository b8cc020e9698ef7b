#include "MeasurementControlRig.h"

#include "Presets/CXMLSettings.h"
#include "Reporting/IReportScreen.h"
#include "actions/ActionState.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CButton.h"

#include <gtest/gtest.h>

namespace {

// A report of the application with pages, each with one label naming it.
struct PagedReport {
    PagedReport(MeasurementControlRig& r, int appId, int pages, IReportScreen* screen = nullptr)
        : report(kRigColours, screen)
    {
        report.CreateReport(L"r", kReportDocument, appId, 1, &r.rig.screen);
        for (int i = 0; i < pages; ++i)
            report.AddPage(0)->AddStatic(1, CRect(0, 0, 50, 20), (L"p" + std::to_wstring(i)).c_str(), L"[page]",
                                         L"", 0, 0, 0, 0, 1);
        r.probe.report() = &report;
    }
    CReportWnd report;
};

// Pages that cannot be made.
class FullReport : public CReportWnd {
public:
    FullReport() : CReportWnd(kRigColours) {}
    std::unique_ptr<CReportPageWnd> CreatePage(int kind) override
    {
        return refuse ? nullptr : CReportWnd::CreatePage(kind);
    }
    bool refuse = false;
};

class HeartRatePatientScreen : public IReportScreen {
public:
    CEntity GetPatientEntity() const override { return patient; }
    CEntity patient{L"patient"};
};

class HeartRateButton : public IActionStateConsumer {
public:
    HeartRateButton()
    {
        // Another test's report may have left the key's label on the
        // channel, which would swallow the first one published here.
        const ActionStateInfo key(L"Report", ActionStateText, L"hr");
        ActionState::Signal(key, L"(not yet told)", L"");
        // What the channel last carried arrives on registering; not ours.
        RegisterActionSignal(key);
        labels.clear();
        values.clear();
    }
    void OnActionState(const ActionStateInfo&, int) override {}
    void OnActionText(const ActionStateInfo&, const std::wstring& label, const std::wstring& value) override
    {
        labels.push_back(label);
        values.push_back(value);
    }
    std::vector<std::wstring> labels;
    std::vector<std::wstring> values;
};

} // namespace

TEST(ReportGeneration, ANullReportChangesNothingAndTheGeneralApplicationOnlyItsTitle)
{
    MeasurementControlRig r;
    r.control.Generate(nullptr, 7, 0);
    EXPECT_EQ(r.probe.appId(), -1);
    EXPECT_EQ(r.probe.report(), nullptr);

    r.rig.page->AddStatic(1, CRect(0, 0, 200, 20), L"", L"[TITLE]", L"", 0, 0, 0, 0, 1);
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    r.control.Generate(&r.rig.report, 6, 0);
    EXPECT_EQ(r.probe.appId(), 6);
    EXPECT_EQ(r.texts(L"[TITLE]"), std::vector<std::wstring>{L"Ultrasound Report"});
    EXPECT_EQ(r.rig.page->GetControlCount(), 1);
    // Each generation starts from empty row lists.
    EXPECT_TRUE(r.probe.rows().empty());
    r.fileStack();
    r.control.Generate(&r.rig.report, 3, 0);
    EXPECT_TRUE(r.probe.rows().empty());
}

TEST(ReportGeneration, APageIsAddedOnlyWhenTheRowsNoLongerFitAboveTheBottom)
{
    struct Case {
        int rowTop;
        int rows;
        bool added;
    };
    const Case cases[] = {{540, 1, false}, {541, 1, true}, {450, 4, false}, {451, 4, true}};
    for (const Case& c : cases) {
        MeasurementControlRig r;
        r.probe.report() = &r.rig.report;
        r.probe.rowTop() = c.rowTop;
        int id = 500;
        CReportPageWnd* page = r.control.CheckPageSpace(id, r.rig.page, 0, c.rows);
        EXPECT_EQ(page != r.rig.page, c.added) << c.rowTop;
        EXPECT_EQ(r.rig.report.GetPageCount(1), c.added ? 2 : 1);
        EXPECT_EQ(r.probe.rowTop(), c.added ? 10 : c.rowTop);
        EXPECT_EQ(page->m_addedPage, c.added ? 1 : 0);
    }
}

TEST(ReportGeneration, AddedPagesStandBeforeTheObstetricClosingPagesOrTheLastPage)
{
    struct Case {
        int appId;
        int pages;
        int index;
    };
    const Case cases[] = {{5, 5, 1}, {3, 5, 4}, {5, 1, 0}, {3, 1, 0}, {5, 3, 2}};
    for (const Case& c : cases) {
        MeasurementControlRig r;
        PagedReport paged(r, c.appId, c.pages);
        r.probe.rowTop() = 600;
        int id = 500;
        CReportPageWnd* page = r.control.CheckPageSpace(id, paged.report.GetPage(0), 0, 1);
        EXPECT_EQ(paged.report.GetPage(c.index), page) << c.appId << " " << c.pages;
        EXPECT_EQ(paged.report.GetPageCount(0), c.pages);
    }
}

TEST(ReportGeneration, AnAddedPageCopiesTheTemplateAndGetsHeadingsWhenAsked)
{
    MeasurementControlRig r;
    r.probe.report() = &r.rig.report;
    r.rig.report.AddTemplate(0)->AddStatic(1, CRect(0, 60, 300, 90), L"Header", L"[header]", L"", 0, 0, 0, 0, 1);
    r.probe.rowTop() = 600;
    int id = 500;
    CReportPageWnd* page = r.control.CheckPageSpace(id, r.rig.page, 1, 1);
    ASSERT_NE(page, r.rig.page);
    EXPECT_EQ(r.texts(L"[header]", page), std::vector<std::wstring>{L"Header"});
    const auto headings = r.texts(L"", page);
    ASSERT_EQ(headings.size(), 9u);
    EXPECT_EQ(headings.front(), L"Measurements");
    const _controlData* first = r.controls(L"", page).front();
    EXPECT_EQ(first->rect.top, 100);
    EXPECT_EQ(first->printSetting, 0);
    EXPECT_EQ(r.probe.rowTop(), 130);
    EXPECT_EQ(id, 509);
}

TEST(ReportGeneration, ASectionStartsBelowTheFirstPageAtTheFirstFreeId)
{
    MeasurementControlRig r;
    r.probe.report() = &r.rig.report;
    int id = 0;
    EXPECT_EQ(r.probe.beginSection(id), r.rig.page);
    EXPECT_EQ(id, 500);
    EXPECT_EQ(r.probe.rowTop(), 10);
    r.rig.page->AddStatic(500, CRect(0, 0, 50, 20), L"", L"", L"", 0, 0, 0, 0, 1);
    r.rig.page->AddEdit(501, CRect(0, 30, 50, 70), L"", L"", L"", 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(r.probe.beginSection(id), r.rig.page);
    EXPECT_EQ(id, 502);
    EXPECT_EQ(r.probe.rowTop(), 80);

    CReportWnd empty(kRigColours);
    r.probe.report() = &empty;
    EXPECT_EQ(r.probe.beginSection(id), nullptr);
}

TEST(ReportGeneration, WhenNoPageCanBeAddedTheRowsStayOnTheLastPage)
{
    MeasurementControlRig r;
    FullReport report;
    report.CreateReport(L"r", kReportDocument, 3, 1, &r.rig.screen);
    CReportPageWnd* only = report.AddPage(0);
    report.refuse = true;
    r.probe.report() = &report;
    CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    first.setMapId(L"");
    r.addTo(first, 11, 0).setName(L"Part1");
    r.fileStack();
    MmtCtrlInfoArray none;
    int id = 500;
    r.probe.rowTop() = 560;
    CReportPageWnd* last =
        r.probe.addShowHeadingMmts(id, only, r.probe.rows()[0], r.probe.rows(), none, 1, 1);
    EXPECT_EQ(last, only);
    EXPECT_EQ(report.GetPageCount(1), 1);
    EXPECT_EQ(r.texts(L"[mmt_name]", only), (std::vector<std::wstring>{L"Length", L"Part1"}));
    EXPECT_EQ(r.probe.rowTop(), 650);
}

TEST(ReportGeneration, CardiacOutputRowsFollowTheChosenAuthor)
{
    struct Case {
        const char* setting;
        const wchar_t* id;
        int shown;
    };
    const Case cases[] = {
        {nullptr, L"CARDIAC_LVEF", 1},          {nullptr, L"CARDIAC_EF_TEICHHOLZ", 1},
        {nullptr, L"CARDIAC_EF_GIBSON", 0},     {"gibson", L"CARDIAC_EF_GIBSON", 1},
        {"gibson", L"CARDIAC_EF_TEICHHOLZ", 0}, {"gibson", L"CARDIAC_LVEF", 1},
    };
    for (const Case& c : cases) {
        MeasurementControlRig r;
        if (c.setting)
            r.scratch.settings("tables.xml", std::string(R"(<settings><author name="CARDIAC_CALC">)") + c.setting +
                                                 "</author></settings>");
        MmtCtrlInfoArray rows;
        r.probe.addCalculation(nullptr, nullptr, L"", rows);
        rows[0]->m_id = c.id;
        EXPECT_EQ(r.control.CheckForAuthor(rows[0]), c.shown) << (c.setting ? c.setting : "default");
        delete rows[0];
    }
    MeasurementControlRig r;
    EXPECT_EQ(r.control.CheckForAuthor(nullptr), 0);
}

TEST(ReportGeneration, TheHeartRateIsClassifiedByItsSourceAndPublished)
{
    MeasurementControlRig r;
    HeartRatePatientScreen screen;
    screen.patient.SetValue(L"default_heart_rate", 60);
    PagedReport paged(r, 7, 1, &screen);
    paged.report.GetPage(0)->AddStatic(2, CRect(0, 30, 100, 50), L"", L"[HR]", L"", 0, 0, 0, 0, 1);
    paged.report.ReplaceTag(L"[HR]", L"70 BPM", 0);
    HeartRateButton button;

    EXPECT_EQ(r.control.DetermineHRType(0), 3);
    CMeasurementCollection::SetHR(80);
    r.probe.measuredHr() = 75;
    EXPECT_EQ(r.control.DetermineHRType(80), 0);
    EXPECT_EQ(r.control.DetermineHRType(75), 1);
    EXPECT_EQ(r.control.DetermineHRType(60), 2);
    EXPECT_EQ(r.texts(L"[HR]", paged.report.GetPage(0)), std::vector<std::wstring>{L"70 BPM"});
    EXPECT_EQ(r.control.DetermineHRType(99), 3);
    EXPECT_EQ(r.control.GetHRType(), 3);
    EXPECT_EQ(r.texts(L"[HR]", paged.report.GetPage(0)), std::vector<std::wstring>{L""});
    const std::vector<std::wstring> expected = {GetStr("touchscreen.buttonlabelsreport.hr").str(),
                                                GetStr("touchscreen.buttonlabelsreport.hrEcgShort").str(),
                                                GetStr("touchscreen.buttonlabelsreport.hrMeasuredShort").str(),
                                                GetStr("touchscreen.buttonlabelsreport.hrPatientShort").str(),
                                                GetStr("touchscreen.buttonlabelsreport.hr").str()};
    EXPECT_EQ(button.labels, expected);
    EXPECT_EQ(button.values, std::vector<std::wstring>(5, L""));

    // Without the rate nothing matches, even an ECG rate of 0.
    CMeasurementCollection::SetHR(0);
    EXPECT_EQ(r.control.DetermineHRType(0), 3);
}

TEST(ReportGeneration, ARowIsFoundByItsResultEditsSelectorsAndCheckBox)
{
    MeasurementControlRig r;
    CMeasurementValue& first = r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.addTo(first, 11, 1);
    r.add(L"Carotid", L"RT_ICA_VELOCITY", 80);
    r.fileStack();
    MmtCtrlInfo* kidney = r.probe.rows()[0];
    MmtCtrlInfo* vessel = r.probe.rows()[1];
    int id = 500;
    r.probe.addRowGen(id, r.rig.page, kidney, 1, 1);
    r.probe.addRowGen(id, r.rig.page, vessel, 1, 1);
    CButton check;
    check.CreateEx(0, L"Button", L"", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 10, 10), r.rig.page, 900);
    vessel->m_auaCheck = &check;

    for (CWnd* window : {static_cast<CWnd*>(kidney->m_resultCtrls[0]), static_cast<CWnd*>(kidney->m_resultCtrls[2]),
                         static_cast<CWnd*>(kidney->m_resultCtrls[4]), static_cast<CWnd*>(kidney->m_methodCombo)})
        EXPECT_EQ(r.control.FindMmtInfo(window->GetSafeHwnd()), kidney);
    EXPECT_EQ(r.control.FindMmtInfo(check.GetSafeHwnd()), vessel);
    EXPECT_EQ(r.control.FindMmtInfo(kidney->m_nameStatic->GetSafeHwnd()), nullptr);
    EXPECT_EQ(r.control.FindMmtInfo(kidney->m_valueCtrl->GetSafeHwnd()), nullptr);
    EXPECT_EQ(r.control.FindMmtInfo(nullptr), nullptr);
    // The last three columns count only while all three are there.
    CCustomEdit* m4 = kidney->m_resultCtrls[3];
    kidney->m_resultCtrls[5] = nullptr;
    EXPECT_EQ(r.control.FindMmtInfo(m4->GetSafeHwnd()), nullptr);
    vessel->m_auaCheck = nullptr;
}

TEST(ReportGeneration, TheWorksheetModesComeInTheirFixedOrder)
{
    EXPECT_EQ(CMeasurementControl::CountWSModes(), 6);
    EXPECT_EQ(CMeasurementControl::m_wsModes, (std::array<int, 6>{0, 1, 3, 11, 19, 2}));
}
