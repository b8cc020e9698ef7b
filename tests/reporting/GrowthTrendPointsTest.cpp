/*
 * Tests which points the growth trend draws and writes out for a patient with several stored
 * exams. A rig writes growth tables and exam folders, puts the current exam's results on the live
 * stack and opens a graph page with three rows: a measurement, a ratio and a weight. The tests
 * then pick the kind of age, switch trend mode on and read the points back, either from the pixels
 * of the chart or from the report's XML output. Tables, settings and exams have to be in place
 * before the page is opened. The expected numbers follow from the head, femur and BPD values given
 * in the rig's constructor.
 */
#include "MeasurementControlRig.h"
#include "ObstetricTables.h"
#include "ReportExamScreen.h"

#include "Measurements/CMeasurementValue.h"
#include "Presets/CXMLSettings.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/CVxgGraph.h"
#include "Reporting/MmtCtrlInfo.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Weights are a tenth or a twentieth of the head, the ratio is the femur's
// share of it; one weight never solves to more than 0.
constexpr const char* kTrendCalculations = R"x(<calculations>
  <calc id="EFW_A" name="EFW(Alpha)" unit="g"><formula>[OB_HC.HC{mm}]*20</formula></calc>
  <calc id="EFW_B" name="EFW(Beta)" unit="g"><formula>[OB_HC.HC{mm}]*10</formula></calc>
  <calc id="EFW_NONE" name="EFW(None)" unit="g"><formula>0</formula></calc>
  <calc id="OB_FLAC_RATIO" name="FL/AC" unit="ratio"><formula>[OB_FL.FL{mm}]/[OB_HC.HC{mm}]</formula></calc>
</calculations>)x";

// Growth tables of "Tester" over the weeks, value and deviation of a week.
std::string trendTable(const char* name, const char* unit, int from, int to,
                       const std::function<std::pair<double, double>(int)>& at)
{
    std::ostringstream text;
    text << "<table type=\"growth\" name=\"" << name << "\" unit=\"" << unit
         << "\" ageunit=\"weeks\" range=\"stddev\" stddevrange=\"2\"><data>";
    // Both ends are included, so 8 to 40 gives 33 points. For HC, week 20 is written with the
    // value 10 x 20 - 100 = 100 and the deviation 20 / 2 = 10.
    for (int week = from; week <= to; ++week)
        text << "<point><ga>" << week << "</ga><mmt>" << at(week).first << "</mmt><sd>" << at(week).second
             << "</sd></point>";
    text << "</data></table>";
    return text.str();
}

std::string trendTables()
{
    // The table names and the author repeat the texts that addRow puts in the list's columns 1 and
    // 2.
    return "<tables author=\"Tester\">" +
           trendTable("HC", "mm", 8, 40, [](int w) { return std::pair{10.0 * w - 100, w / 2.0}; }) +
           trendTable("FL/AC", "ratio", 8, 40, [](int) { return std::pair{0.2, 0.01}; }) +
           trendTable("EFW", "g", 8, 40, [](int w) { return std::pair{100.0 * w, 10.0 * w}; }) + "</tables>";
}

using TrendPoints = std::vector<std::pair<double, double>>;

// One patient's stored exams, each a study.xml with its dating and the
// results stored by the collection itself, and a graph page of the current
// exam in a report whose sections date the exams by ultrasound.
struct TrendRig : MeasurementControlRig {
    TrendRig() : MeasurementControlRig(nullptr, kTrendCalculations)
    {
        useObTableFolders(scratch);
        // The table files must be written before the two Load calls below, which read them.
        scratch.folder.write("ObTables/hadlock.xml", kHadlockBpdAges);
        scratch.folder.write("ObTables/tester.xml", trendTables());
        ages.Load(true);
        growth.Load(false);
        collection.m_packages.SetApp(5);
        CXMLSettings::SetAuthorTableValue(L"OB_CALC_BPD", L"Hadlock");
        // The preferred weight is deliberately not the first formula: for a head of 240 mm EFW_B
        // gives 2400 g and EFW_A 4800 g, so the results show which one was taken.
        CXMLSettings::SetAuthorTableValue(L"OB_EFW_ID", L"EFW_B");
        sysutil::WriteProfileStringW(L"Settings\\Reporting", L"EFWUnit", L"g");

        // The three dates are 28 days apart, and so are the ages of 140, 168 and 196 days given
        // below: these exams share one last period and lie at weeks 20, 24 and 28.
        const COleDateTime t1(2020, 1, 10, 10, 0, 0);
        const COleDateTime t2(2020, 2, 7, 10, 0, 0);
        const COleDateTime t3(2020, 3, 6, 10, 0, 0);
        // The femur is a fifth of the head here, 32 / 160 = 0.2. Exam two breaks the pattern with
        // 44 / 200 = 0.22, so a ratio taken from the wrong exam is noticed. The BPD is what gives
        // an exam its age by ultrasound, 50 mm being week 20.
        exam("one", t1, L"LMP", 140, {{L"OB_HC", 160}, {L"OB_FL", 32}, {L"OB_BPD", 50}});
        exam("two", t2, L"LMP", 168, {{L"OB_HC", 200}, {L"OB_FL", 44}, {L"OB_BPD", 60}});
        // Examined at the same time, dated by a period ten weeks before.
        exam("twin", t2, L"LMP", 0, {{L"OB_HC", 120}, {L"OB_FL", 24}});
        // Dated by ultrasound: no age by the last period.
        exam("dated", t2 + 14.0, L"US", 182, {{L"OB_HC", 300}, {L"OB_FL", 60}, {L"OB_BPD", 55}});
        // This is the folder of the current exam. It has no BPD, so it has an age by the period
        // but none by ultrasound.
        exam("three", t3, L"LMP", 196, {{L"OB_HC", 240}, {L"OB_FL", 48}});
        // The current exam's results are the live ones.
        current = &add(L"Fetal", L"OB_HC", 240);
        // The live results equal those stored in folder three, so the current exam has one
        // expected point: 240 mm at week 28.
        add(L"Fetal", L"OB_FL", 48);

        screen.app = 5;
        // The folder ends in a slash here, and openPage hands it to the page in that form.
        screen.folder = CString((patient / "three").wstring() + L"/");
        report.CreateReport(L"Trend", kReportDocument, 5, 1, &rig.screen);
        report.ShowWindow(SW_SHOW);
        hc = std::make_unique<MmtCtrlInfo>(current, 1);
        ratio.m_name = L"FL/AC";
        ratio.m_isCalc = 1;
        openPage();
    }

    // A graph page made now, listing HC, FL/AC and EFW.
    void openPage()
    {
        // The old page is destroyed before the new one is built. Assigning alone would build the
        // new page first and have two of them alive at once.
        graphs.reset();
        graphs = std::make_unique<CReportPageOBGraphWnd>(kRigColours, &growth);
        page().CreateWnd(&report);
        page().SetExamPath(screen.folder);
        page().AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 260, 200));
        page().AddReservedControl(CReportPageOBGraphWnd::kChartId, CRect(270, 10, 670, 310));
        page().AddCombo(CReportPageOBGraphWnd::kGATypeComboId, CRect(10, 210, 120, 230), L"", L"", 0, 0, 1, 0,
                        kPrintVisible);
        page().ShowWindow(SW_SHOW);
        // Rows are added last because they need the page's list control. Their order gives the
        // item numbers the tests use: 0 for HC, 1 for FL/AC and 2 for EFW.
        addRow(L"HC", reinterpret_cast<LPARAM>(hc.get()));
        addRow(L"FL/AC", reinterpret_cast<LPARAM>(&ratio));
        // The data of this row points to a CValue, that of the other two to an MmtCtrlInfo. Code
        // that reads the item data must tell the rows apart before it casts.
        addRow(L"EFW", reinterpret_cast<LPARAM>(&efw));
    }
    // Needs an open page. A reference kept from here dangles once openPage runs again.
    CReportPageOBGraphWnd& page() { return *graphs; }

    // Stores the results under the exam's folder, the live stack untouched.
    void exam(const char* name, const COleDateTime& time, const wchar_t* datedBy, int ga,
              std::vector<std::pair<const wchar_t*, double>> results)
    {
        const std::filesystem::path folder = patient / name;
        std::filesystem::create_directories(folder);
        CEntity study(L"study");
        study.SetValueDateTime(L"time", time, 1, 1, 0);
        CEntity info = study.GetValueEntity(L"ob_info", true);
        info.SetValue(L"ga_and_edd_derived_from", CEntityValue(datedBy));
        info.SetValue(L"ga", ga);
        // With an age given, the period starts that many days before the exam. With 0 it starts 70
        // days before, so the age of ten weeks can come only from the dates.
        info.SetValueDateTime(L"lmp", time - (ga > 0 ? ga : 70.0), 1, 1, 0);
        const std::wstring file = (folder / "study.xml").wstring();
        // The study is saved before its results, because SaveMMTs below is given the same file and
        // the dating has to be in it.
        ASSERT_TRUE(study.Save(file.c_str()));
        auto& stack = CMeasurementCollection::GetStack();
        const auto live = stack;
        // SaveMMTs takes the results from the shared stack, so the live ones are set aside first;
        // otherwise they would be stored with this exam too.
        stack.clear();
        for (const auto& [tool, value] : results)
            add(L"Fetal", tool, value);
        ASSERT_EQ(collection.SaveMMTs(CString(file)), 1);
        // The copy brings back the same entries in the same order, so current is at the front
        // again.
        stack = live;
    }
    void addRow(const wchar_t* name, LPARAM data)
    {
        CListCtrl* list = page().GetMmtList();
        // Inserting at the current count appends the row.
        const int item = list->InsertItem(list->GetItemCount(), L"");
        list->SetItemText(item, 1, name);
        list->SetItemText(item, 2, L"Tester");
        list->SetItemParam(item, data);
    }
    void selectGAType(int index)
    {
        auto* combo = dynamic_cast<CComboBox*>(page().GetControlByID(CReportPageOBGraphWnd::kGATypeComboId)->wnd);
        // Index 0 is the age by the last period, 1 the age by ultrasound. SetCurSel does not
        // notify the parent, so the page would not learn of the choice without the message sent
        // below.
        combo->SetCurSel(index);
        page().SendMessage(WM_COMMAND, MAKEWPARAM(CReportPageOBGraphWnd::kGATypeComboId, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    }
    // The exam points of each ticked row in the report output, by age.
    std::vector<TrendPoints> written()
    {
        kvzXMLFile document;
        EXPECT_TRUE(document.newDocument(L"ob_graphs", false));
        kvzXMLNode root = document.getRootElement();
        page().GenerateXMLOutput(root);
        std::vector<TrendPoints> graphs;
        for (int i = 0; i < root.getChildCount(); ++i) {
            std::vector<kvzXMLNode> found;
            root.getChild(i).getChildrenByName(found, L"graphpoint", false);
            TrendPoints points;
            // A missing attribute reads as -1, which is not among the expected values and so fails
            // the comparison.
            for (const kvzXMLNode& point : found)
                points.emplace_back(point.getAttributeDouble(L"x", -1), point.getAttributeDouble(L"y", -1));
            // Sorting makes the comparison independent of the order in which the exams were
            // written.
            std::sort(points.begin(), points.end());
            graphs.push_back(points);
        }
        return graphs;
    }

    GuiMessagePump pump;
    std::filesystem::path patient = scratch.folder.path() / "patient";
    CMeasurementValue* current = nullptr;
    ReportExamScreen screen;
    // The report is given the address of screen, so screen is declared before it and destroyed
    // after it.
    CReportWnd report{&collection, ages, growth, kRigColours, &screen};
    std::unique_ptr<MmtCtrlInfo> hc;
    MmtCtrlInfo ratio{nullptr, nullptr, L"", L"", 1, 0, L""};
    CValue efw{2400.0, CValue::UNIT_G};
    // Declared last and so destroyed first: the page goes before the report it sits in and before
    // the row data its list points to.
    std::unique_ptr<CReportPageOBGraphWnd> graphs;
};

void expectPoints(const TrendPoints& actual, const TrendPoints& expected, const char* what)
{
    // A different count ends the helper here, before the loop could index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-4) << what << " " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-4) << what << " " << i;
    }
}

// The centres of the chart's patches of the colour, left to right.
TrendPoints dotCentres(const DrawingProbe& picture, COLORREF colour, int width, int height)
{
    std::vector<std::vector<int>> seen(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    TrendPoints centres;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel of the colour not seen yet starts a fill that gathers its whole patch. A
            // 3 x 3 patch with its corner at (10, 20) gives the centre (11, 21).
            if (seen[y][x] || picture.dc.GetPixel(x, y) != colour)
                continue;
            double sx = 0;
            double sy = 0;
            int n = 0;
            std::vector<std::pair<int, int>> open{{x, y}};
            seen[y][x] = 1;
            while (!open.empty()) {
                const auto [px, py] = open.back();
                open.pop_back();
                sx += px;
                sy += py;
                ++n;
                // Only the four direct neighbours count: dots that touch at a side merge into one
                // centre, those that meet at a corner stay apart.
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int qx = px + dx;
                    const int qy = py + dy;
                    if (qx < 0 || qy < 0 || qx >= width || qy >= height || seen[qy][qx] ||
                        picture.dc.GetPixel(qx, qy) != colour)
                        continue;
                    // Marked when it is queued, not when it is taken out, so that no pixel is
                    // added to the sums twice.
                    seen[qy][qx] = 1;
                    open.emplace_back(qx, qy);
                }
            }
            centres.emplace_back(sx / n, sy / n);
        }
    // The scan runs row by row and finds the highest patch first, so the centres still have to be
    // put in order from left to right.
    std::sort(centres.begin(), centres.end());
    return centres;
}

} // namespace

TEST(GrowthTrendPoints, EveryStoredExamDatedByThePeriodIsDrawnTheCurrentOneIncluded)
{
    TrendRig r;
    const std::size_t depth = CMeasurementCollection::GetStack().size();
    r.selectGAType(0);
    r.page().GetMmtList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    r.page().SetTrendMode(true);
    CVxgGraph& chart = *r.page().GetChart();
    // The exam dated by ultrasound has no age by the period.
    ASSERT_EQ(chart.GetPointCount(3), 4);
    EXPECT_EQ(CMeasurementCollection::GetStack().size(), depth);
    EXPECT_EQ(CMeasurementCollection::GetStack().front().second, r.current);

    // HC 120, 160, 200 and 240 mm at weeks 10, 20, 24 and 28: the dots keep
    // those distances on the chart.
    auto picture = grabbed(chart, kRigPageColour);
    // 400 x 300 is the size of the rectangle reserved for the chart in openPage.
    const TrendPoints dots = dotCentres(*picture, RGB(255, 50, 50), 400, 300);
    ASSERT_EQ(dots.size(), 4u);
    const double weeks[] = {10, 20, 24, 28};
    const double heads[] = {120, 160, 200, 240};
    // The outer dots set the scale: 28 - 10 = 18 weeks across and 240 - 120 = 120 mm up. Pixel
    // rows count downwards, so the height is the first dot's row minus the last one's.
    const double perWeek = (dots[3].first - dots[0].first) / 18;
    const double perMillimetre = (dots[0].second - dots[3].second) / 120;
    EXPECT_GT(perWeek, 2.0);
    EXPECT_GT(perMillimetre, 0.2) << "a larger head is drawn higher";
    // Only the two inner dots are checked, since the outer ones match the scale by construction.
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(dots[i].first, dots[0].first + (weeks[i] - 10) * perWeek, 1.0) << i;
        EXPECT_NEAR(dots[i].second, dots[0].second - (heads[i] - 120) * perMillimetre, 1.0) << i;
    }

    // An exam stored after the trend was first shown is not one of them.
    r.exam("four", COleDateTime(2020, 4, 3, 10, 0, 0), L"LMP", 224, {{L"OB_HC", 280}});
    // The exam just stored would be a fifth point, at week 32, if the folders were listed again.
    r.page().SetTrendMode(false);
    r.page().SetTrendMode(true);
    EXPECT_EQ(chart.GetPointCount(3), 4);
}

TEST(GrowthTrendPoints, EachRowTakesItsValueFromTheExamsOwnResultsAtTheChosenAge)
{
    TrendRig r;
    // Ticked rows go to the report output. The selection set below is separate from the ticks.
    for (int item = 0; item < 3; ++item)
        r.page().GetMmtList()->SetCheck(item, true);
    r.page().GetMmtList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    r.page().SetTrendMode(true);

    // By the period: weeks 10, 20, 24 and 28. The weight is the preferred
    // formula's, a tenth of the head.
    r.selectGAType(0);
    std::vector<TrendPoints> graphs = r.written();
    ASSERT_EQ(graphs.size(), 3u);
    expectPoints(graphs[0], {{10, 120}, {20, 160}, {24, 200}, {28, 240}}, "HC by LMP");
    expectPoints(graphs[1], {{10, 0.2}, {20, 0.2}, {24, 0.22}, {28, 0.2}}, "FL/AC by LMP");
    expectPoints(graphs[2], {{10, 1200}, {20, 1600}, {24, 2000}, {28, 2400}}, "EFW by LMP");

    // By ultrasound: only the exams with a dated BPD, the one dated by
    // ultrasound among them.
    r.selectGAType(1);
    // BPDs of 50, 55 and 60 mm give weeks 20, 22 and 24. The exam at week 22 has 182 days, or 26
    // weeks, stored, but its age is taken from the BPD.
    graphs = r.written();
    ASSERT_EQ(graphs.size(), 3u);
    expectPoints(graphs[0], {{20, 160}, {22, 300}, {24, 200}}, "HC by AUA");
    expectPoints(graphs[1], {{20, 0.2}, {22, 0.2}, {24, 0.22}}, "FL/AC by AUA");
    expectPoints(graphs[2], {{20, 1600}, {22, 3000}, {24, 2000}}, "EFW by AUA");
}

TEST(GrowthTrendPoints, AWeightFormulaThatGivesNothingFallsBackToTheFirstThatDoes)
{
    TrendRig r;
    CXMLSettings::SetAuthorTableValue(L"OB_EFW_ID", L"EFW_NONE");
    // The rig opened its page with EFW_B set, so a new page is needed for the changed setting.
    r.openPage();
    EXPECT_EQ(r.page().GetEFWMethod(), L"EFW_NONE");
    r.page().GetMmtList()->SetCheck(2, true);
    r.page().SetTrendMode(true);
    r.selectGAType(0);
    // The first formula by its identifier that weighs anything: a twentieth.
    const std::vector<TrendPoints> graphs = r.written();
    ASSERT_EQ(graphs.size(), 1u);
    // EFW_A gives 120 x 20 = 2400 g at week 10; the preferred EFW_B of the other tests would give
    // half of that.
    expectPoints(graphs[0], {{10, 2400}, {20, 3200}, {24, 4000}, {28, 4800}}, "fallback");
}
