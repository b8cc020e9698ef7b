#include "ReportRig.h"

#include "Reporting/CVxgGraph.h"
#include "platform/gui/InputMessages.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kDotColour = RGB(250, 30, 30);
constexpr COLORREF kPlotColour = RGB(30, 30, 30);

// A chart 400 by 300 on the page, x and y from 0 to 100, with the four
// series the growth page draws.
struct ChartRig {
    ChartRig()
    {
        chart = rig.page->AddChart(6, CRect(0, 0, 400, 300), 0, 1);
        chart->SetPlotAreaColor(kPlotColour);
        chart->SetGridColor(kPlotColour);
        chart->SetAxisRange(0, 100, 0, 100);
        chart->ClearChart();
        for (int i = 0; i < 3; ++i)
            chart->AddSeries();
    }
    ReportRig rig;
    CVxgGraph* chart = nullptr;
};

} // namespace

TEST(ChartControl, PointsOfAStandAloneSeriesAreSeparateDots)
{
    ChartRig r;
    CVxgGraph& chart = *r.chart;
    ASSERT_EQ(chart.GetSeriesCount(), 4);
    for (short series = 0; series < 4; ++series)
        EXPECT_EQ(chart.GetPointCount(series), 0);
    chart.SelectSeries(3);
    chart.SetSeriesLineStyle(CVxgGraph::kLineNone);
    chart.SetSeriesPointSymbol(CVxgGraph::kSymbolSquare);
    chart.SetSeriesSolidPoints(true);
    chart.SetSeriesPointColor(kDotColour);
    chart.SetSeriesLineColor(RGB(0, 0, 255));
    chart.AddPoint(20, 50, 3);
    chart.AddPoint(80, 50, 3);
    chart.AddPoint(50, 50, 7);
    EXPECT_EQ(chart.GetPointCount(3), 2);

    chart.CopyToClipboard();
    CBitmap* picture = chart.GetClipboardBitmap();
    ASSERT_NE(picture, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(picture);
    int dots = 0;
    int firstX = -1;
    int lastX = -1;
    int middleRow = -1;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (dc.GetPixel(x, y) == kDotColour) {
                ++dots;
                middleRow = y;
                firstX = firstX < 0 ? x : std::min(firstX, x);
                lastX = std::max(lastX, x);
            }
    // Two filled squares of 7 by 7 and nothing between them.
    EXPECT_EQ(dots, 2 * 49);
    EXPECT_GT(lastX - firstX, 150);
    for (int x = firstX + 8; x < lastX - 8; ++x)
        EXPECT_EQ(dc.GetPixel(x, middleRow), kPlotColour) << x;

    // What the window paints is the same picture.
    auto painted = grabbed(chart, kRigPageColour);
    EXPECT_EQ(painted->count(kDotColour), 2 * 49);
}

TEST(ChartControl, DeletingTheFirstLabelRemovesEveryLabel)
{
    ChartRig r;
    CVxgGraph& chart = *r.chart;
    for (const wchar_t* text : {L"5th", L"50th", L"95th"}) {
        chart.AddLabel();
        chart.SetLabelText(text);
        chart.SetLabelX(30);
    }
    EXPECT_EQ(chart.GetLabelText(), L"95th");
    chart.DeleteLabel(1);
    EXPECT_EQ(chart.GetLabelCount(), 2);
    chart.DeleteLabel(0);
    EXPECT_EQ(chart.GetLabelCount(), 0);
}

TEST(ChartControl, ADoubleClickIsSwallowed)
{
    ChartRig r;
    MSG message{};
    message.hwnd = r.chart->GetSafeHwnd();
    message.message = WM_LBUTTONDBLCLK;
    EXPECT_TRUE(r.chart->PreTranslateMessage(&message));
    message.message = WM_LBUTTONDOWN;
    EXPECT_FALSE(r.chart->PreTranslateMessage(&message));
}
