#include "ObstetricTables.h"
#include "ReportRig.h"

#include "Measurements/COBTable.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageOBGraphWnd.h"
#include "Reporting/CVxgGraph.h"
#include "Reporting/MmtCtrlInfo.h"
#include "foundation/kvzXMLFile.h"
#include "platform/gui/CButton.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

// HC of "Tester" over weeks 12 to 40 with a deviation; BPD of "Plain"
// without limits.
std::string growthTables()
{
    std::ostringstream text;
    text << "<tables author=\"Tester\"><table type=\"growth\" name=\"HC\" unit=\"mm\" ageunit=\"weeks\" "
            "range=\"stddev\" stddevrange=\"2\"><data>";
    for (int week = 12; week <= 40; ++week)
        text << "<point><ga>" << week << "</ga><mmt>" << 10 * week - 100 << "</mmt><sd>" << week / 2.0
             << "</sd></point>";
    text << "</data></table></tables>";
    return text.str();
}

// A graph page made straight over the test's tables, with the template
// controls the page looks for.
class GrowthGraphPage : public ::testing::Test {
protected:
    GrowthGraphPage()
    {
        useObTableFolders(scratch);
        scratch.folder.write("ObTables/growth.xml", growthTables());
        tables.Load(false);
        page.CreateWnd(&rig.report);
        page.AddReservedControl(CReportPageOBGraphWnd::kListId, CRect(10, 10, 260, 200));
        page.AddReservedControl(CReportPageOBGraphWnd::kChartId, CRect(270, 10, 670, 310));
        page.AddCombo(CReportPageOBGraphWnd::kGATypeComboId, CRect(10, 210, 120, 230), L"", L"", 0, 0, 1, 0,
                      kPrintVisible);
        current = page.AddRadio(30, CRect(10, 240, 80, 260), L"Current", L"", L"[current]", 0, 0, 0, kPrintVisible);
        trend = page.AddRadio(31, CRect(90, 240, 160, 260), L"Trend", L"", L"[trend]", 0, 0, 0, kPrintVisible);
        const wchar_t* const tags[] = {L"[GA_TYPE]", L"[ga]", L"[GA]", L"[MMT_VALUE]"};
        for (int i = 0; i < 4; ++i)
            page.AddStatic(32 + i, CRect(10, 270 + 25 * i, 200, 290 + 25 * i), L"", tags[i], L"", 0, 0, 0, 0,
                           kPrintVisible);
        row.m_name = L"HC";
        row.m_isOb = 1;
        row.m_lastValue = CValue(200.0, CValue::UNIT_MM);
        row.m_age = CValue(30.0, CValue::UNIT_WEEKS);
    }

    void show()
    {
        page.ShowWindow(SW_HIDE);
        page.ShowWindow(SW_SHOW);
    }
    void addRow(const wchar_t* name, const wchar_t* author, LPARAM data)
    {
        CListCtrl* list = page.GetMmtList();
        const int item = list->InsertItem(list->GetItemCount(), L"");
        list->SetItemText(item, 1, name);
        list->SetItemText(item, 2, author);
        list->SetItemParam(item, data);
    }
    void select(int item)
    {
        page.GetMmtList()->SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    }
    // The texts of "[GA_TYPE]", "[ga]", "[GA]" and "[MMT_VALUE]".
    std::wstring text(int index) const { return CReportPageWnd::GetControlText(*page.GetControlByID(32 + index)).str(); }

    GuiMessagePump pump;
    MeasurementScratch scratch;
    COBTable tables;
    ReportRig rig{kReportDocument};
    CReportPageOBGraphWnd page{kRigColours, &tables};
    CButton* current = nullptr;
    CButton* trend = nullptr;
    MmtCtrlInfo row{nullptr, nullptr, L"", L"", 1, 0, L""};
};

TEST_F(GrowthGraphPage, FirstShowBuildsTheColumnsTheGASourcesAndTheCurrentMode)
{
    show();
    ASSERT_NE(page.GetMmtList(), nullptr);
    ASSERT_NE(page.GetChart(), nullptr);
    EXPECT_NE(page.GetMmtList()->GetExtendedStyle() & LVS_EX_CHECKBOXES, 0u);
    EXPECT_EQ(page.GetMmtList()->GetColumnWidth(0), 40);
    EXPECT_EQ(page.GetMmtList()->GetColumnWidth(1), 100);
    EXPECT_EQ(page.GetMmtList()->GetColumnWidth(2), 100);
    auto* combo = dynamic_cast<CComboBox*>(page.GetControlByID(CReportPageOBGraphWnd::kGATypeComboId)->wnd);
    ASSERT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetLBText(0), L"GA(LMP)");
    EXPECT_EQ(combo->GetItemData(0), 2);
    EXPECT_EQ(combo->GetLBText(1), L"GA(AUA)");
    EXPECT_EQ(combo->GetItemData(1), 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(current->GetCheck(), 1);
    EXPECT_EQ(trend->GetCheck(), 0);
    EXPECT_EQ(page.IsTrend(), 0);
}

TEST_F(GrowthGraphPage, LaterShowsSettleTheModeRadios)
{
    show();
    page.SetTrendMode(true);
    current->SetCheck(1);
    trend->SetCheck(1);
    show();
    EXPECT_EQ(trend->GetCheck(), 0) << "both checked: trend is unchecked";
    EXPECT_EQ(page.IsTrend(), 1) << "and the mode stays";
    current->SetCheck(0);
    trend->SetCheck(0);
    show();
    EXPECT_EQ(current->GetCheck(), 1);
    EXPECT_EQ(page.IsTrend(), 0);
}

TEST_F(GrowthGraphPage, ASelectedRowDrawsTheCurvesAndTheExamPointAtTheChosenGA)
{
    show();
    page.SetGA(CValue(25.0, CValue::UNIT_WEEKS), CValue(0.0, CValue::UNIT_WEEKS));
    addRow(L"HC", L"Tester", reinterpret_cast<LPARAM>(&row));
    select(0);
    CVxgGraph& chart = *page.GetChart();
    ASSERT_EQ(chart.GetSeriesCount(), 4);
    for (short series = 0; series < 3; ++series)
        EXPECT_EQ(chart.GetPointCount(series), 29) << series;
    EXPECT_EQ(chart.GetPointCount(3), 1);
    EXPECT_EQ(chart.GetWindowText(), L"HC (Tester)");
    EXPECT_EQ(chart.GetXCaption(), L"GA (wks)");
    ASSERT_EQ(chart.GetLabelCount(), 1);
    EXPECT_EQ(chart.GetLabelText(), tables.GetRangeText(L"HC", L"Tester", nullptr, nullptr));
    EXPECT_DOUBLE_EQ(chart.GetLabelX(), 0.02 * 50);
    // No AUA age yet: the point sits at 0 and the age text stays empty.
    EXPECT_EQ(text(0), L"GA (AUA)");
    EXPECT_EQ(text(1), L"");
    EXPECT_EQ(text(2), row.m_age.format(2, true));
    EXPECT_EQ(text(3), row.m_lastValue.format(2, true));

    auto* combo = dynamic_cast<CComboBox*>(page.GetControlByID(CReportPageOBGraphWnd::kGATypeComboId)->wnd);
    combo->SetCurSel(0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CReportPageOBGraphWnd::kGATypeComboId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
    EXPECT_EQ(page.GetGAType(), 2);
    EXPECT_EQ(chart.GetPointCount(3), 1) << "the chart is drawn afresh";
    EXPECT_EQ(text(0), L"GA (LMP)");
    EXPECT_EQ(text(1), CValue(25.0, CValue::UNIT_WEEKS).format(2, true));
}

TEST_F(GrowthGraphPage, NextAndPreviousMoveTheSelectionWithinTheList)
{
    EXPECT_EQ(page.SelectNextGraph(), -1) << "no list before the first show";
    show();
    EXPECT_EQ(page.SelectNextGraph(), -1) << "no selection";
    addRow(L"HC", L"Tester", reinterpret_cast<LPARAM>(&row));
    addRow(L"HC", L"Tester", reinterpret_cast<LPARAM>(&row));
    select(0);
    EXPECT_EQ(page.SelectPreviousGraph(), 0);
    EXPECT_EQ(page.SelectNextGraph(), 1);
    EXPECT_EQ(page.SelectNextGraph(), 1);
    EXPECT_EQ(page.SelectPreviousGraph(), 0);
}

TEST_F(GrowthGraphPage, OutputWritesOneGraphPerCheckedRowWithItsWeeksAndTheExamPoint)
{
    show();
    page.SetGA(CValue(25.0, CValue::UNIT_WEEKS), CValue(28.0, CValue::UNIT_WEEKS));
    CValue efw(0.0, CValue::UNIT_G);
    addRow(L"HC", L"Tester", reinterpret_cast<LPARAM>(&row));
    addRow(L"EFW", L"Tester", reinterpret_cast<LPARAM>(&efw));
    addRow(L"HC", L"Tester", reinterpret_cast<LPARAM>(&row));
    page.GetMmtList()->SetCheck(0, true);
    page.GetMmtList()->SetCheck(1, true);
    kvzXMLFile document;
    ASSERT_TRUE(document.newDocument(L"ob_graphs", false));
    kvzXMLNode root = document.getRootElement();
    page.GenerateXMLOutput(root);
    ASSERT_EQ(root.getChildCount(), 2);
    kvzXMLNode graph = root.getChild(0);
    EXPECT_EQ(graph.getName(), L"ob_graph");
    EXPECT_EQ(graph.getAttribute(L"Name", L""), L"HC (Tester)");
    EXPECT_EQ(graph.getAttribute(L"xAxisText", L""), L"GA (wks)");
    std::vector<kvzXMLNode> points;
    EXPECT_EQ(graph.getChildrenByName(points, L"point", false), 29);
    EXPECT_EQ(points.front().getAttribute(L"x1", L""), L"12");
    std::vector<kvzXMLNode> exam;
    ASSERT_EQ(graph.getChildrenByName(exam, L"graphpoint", false), 1);
    EXPECT_EQ(exam[0].getAttribute(L"x", L""), L"28.000000");
    EXPECT_EQ(exam[0].getAttribute(L"y", L""), L"200.000000");
    std::vector<kvzXMLNode> none;
    EXPECT_EQ(root.getChild(1).getChildrenByName(none, L"graphpoint", false), 0) << "an EFW of 0 has no point";
}

} // namespace
