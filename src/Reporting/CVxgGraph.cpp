/*
 * Holds the data of a line chart and paints it with GDI calls. The setters store a value and ask
 * for a repaint; Draw later reads everything from the members, so the chart can be filled before
 * its window exists. Series setters act on the series picked by SelectSeries, label setters on the
 * label added last, whereas AddPoint names its series itself. OnPaint and CopyToClipboard both go
 * through Draw, so screen and picture come from the same code. Data values become pixels in
 * toPixels alone.
 */
#include "Reporting/CVxgGraph.h"

#include "platform/Message.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/InputMessages.h"

#include <algorithm>
#include <cmath>

namespace vxggraph {

// Room around the plot area for the caption, axis captions and labels.
constexpr int kTopRoom = 22;
constexpr int kLeftRoom = 40;
constexpr int kRightRoom = 12;
constexpr int kBottomRoom = 34;
// The number of divisions, not of lines: 5 gives four inner grid lines in each direction.
constexpr int kGridLines = 5;
// Pixels on each side of the centre, so a square symbol is 3 + 1 + 3 = 7 pixels wide.
constexpr int kPointHalf = 3;

} // namespace vxggraph

// The window is taken down here, while the chart's members still exist, and not left to the base
// class.
CVxgGraph::~CVxgGraph()
{
    DestroyWindow();
}

BOOL CVxgGraph::Create(const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"KvzChart", windowName, style, rect, parent, id);
}

// Accepts the longer argument list but uses just name, style, rectangle, parent and id. The class
// name passed in is ignored, so the window class is the same with either overload.
BOOL CVxgGraph::Create(const wchar_t*, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void*, BOOL, const wchar_t*)
{
    return Create(windowName, style, rect, parent, id);
}

// Returning true marks a left double click as handled, so it is not dispatched to the window. A
// null message goes on to the base class.
BOOL CVxgGraph::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->message == WM_LBUTTONDBLCLK)
        return true;
    return CWnd::PreTranslateMessage(msg);
}

// Without a window there is nothing to repaint; the changed members are picked up at the first
// paint.
void CVxgGraph::redraw()
{
    if (GetSafeHwnd())
        Invalidate();
}

// Gives null when the selection is out of range; the setters then change nothing and the getters
// return 0 or false. The pointer leads into the vector, so don't keep it across AddSeries or
// ClearChart, which can move or replace the elements.
CVxgGraph::Series* CVxgGraph::current()
{
    return m_current >= 0 && m_current < GetSeriesCount() ? &m_series[static_cast<std::size_t>(m_current)] : nullptr;
}

// Shares the range check with the other overload; the cast is harmless, as that one modifies
// nothing and the result is const again.
const CVxgGraph::Series* CVxgGraph::current() const
{
    return const_cast<CVxgGraph*>(this)->current();
}

// The newest label is the current one, so text, position and colours are set right after AddLabel.
// When it is deleted, the one before it becomes current.
CVxgGraph::Label* CVxgGraph::currentLabel()
{
    return m_labels.empty() ? nullptr : &m_labels.back();
}

const CVxgGraph::Label* CVxgGraph::currentLabel() const
{
    return m_labels.empty() ? nullptr : &m_labels.back();
}

// Series and labels go and the selection returns to 0. Axis range, captions and chart colours stay
// as they were set.
void CVxgGraph::ClearChart()
{
    // An empty chart still has its first series.
    m_series.assign(1, Series());
    m_labels.clear();
    m_current = 0;
    redraw();
}

// Index 0 stands for all labels, not for the first. Others are positions in the list: with three
// labels, 2 removes the last, while 3 or a negative index does nothing.
void CVxgGraph::DeleteLabel(short index)
{
    if (index == 0)
        m_labels.clear();
    else if (index > 0 && index < GetLabelCount())
        m_labels.erase(m_labels.begin() + index);
    redraw();
}

void CVxgGraph::SetLabelsEnabled(bool enabled)
{
    m_labelsEnabled = enabled;
    redraw();
}

// The label starts with its default values and becomes the target of the label setters.
void CVxgGraph::AddLabel()
{
    m_labels.emplace_back();
    redraw();
}

void CVxgGraph::SetLabelText(const CString& text)
{
    if (Label* label = currentLabel())
        label->text = text;
    redraw();
}

CString CVxgGraph::GetLabelText() const
{
    const Label* label = currentLabel();
    return label ? label->text : CString();
}

void CVxgGraph::SetLabelX(double x)
{
    if (Label* label = currentLabel())
        label->x = x;
    redraw();
}

double CVxgGraph::GetLabelX() const
{
    const Label* label = currentLabel();
    return label ? label->x : 0;
}

void CVxgGraph::SetLabelY(double y)
{
    if (Label* label = currentLabel())
        label->y = y;
    redraw();
}

double CVxgGraph::GetLabelY() const
{
    const Label* label = currentLabel();
    return label ? label->y : 0;
}

void CVxgGraph::SetLabelTextColor(COLORREF colour)
{
    if (Label* label = currentLabel())
        label->textColour = colour;
    redraw();
}

// The 0 returned without a label is also the value of black, so it can't serve to tell whether a
// label exists.
COLORREF CVxgGraph::GetLabelTextColor() const
{
    const Label* label = currentLabel();
    return label ? label->textColour : 0;
}

void CVxgGraph::SetLabelBackColor(COLORREF colour)
{
    if (Label* label = currentLabel())
        label->backColour = colour;
    redraw();
}

COLORREF CVxgGraph::GetLabelBackColor() const
{
    const Label* label = currentLabel();
    return label ? label->backColour : 0;
}

// The first series is taken to exist already, so adding to an empty list makes two and the new one
// still gets index 1. The selection doesn't move to the new series; call SelectSeries before
// styling it.
void CVxgGraph::AddSeries()
{
    if (m_series.empty())
        m_series.emplace_back();
    m_series.emplace_back();
    redraw();
}

// The index is stored unchecked and tested at each use. With one series, selecting 2 makes the
// setters do nothing until two more series have been added. The selection isn't drawn, so no
// repaint is needed.
void CVxgGraph::SelectSeries(short index)
{
    m_current = index;
}

void CVxgGraph::SetSeriesLineColor(COLORREF colour)
{
    if (Series* series = current())
        series->lineColour = colour;
    redraw();
}

COLORREF CVxgGraph::GetSeriesLineColor() const
{
    const Series* series = current();
    return series ? series->lineColour : 0;
}

void CVxgGraph::SetSeriesPointColor(COLORREF colour)
{
    if (Series* series = current())
        series->pointColour = colour;
    redraw();
}

COLORREF CVxgGraph::GetSeriesPointColor() const
{
    const Series* series = current();
    return series ? series->pointColour : 0;
}

void CVxgGraph::SetSeriesLineStyle(long style)
{
    if (Series* series = current())
        series->lineStyle = style;
    redraw();
}

long CVxgGraph::GetSeriesLineStyle() const
{
    const Series* series = current();
    return series ? series->lineStyle : 0;
}

void CVxgGraph::SetSeriesPointSymbol(long symbol)
{
    if (Series* series = current())
        series->symbol = symbol;
    redraw();
}

long CVxgGraph::GetSeriesPointSymbol() const
{
    const Series* series = current();
    return series ? series->symbol : 0;
}

void CVxgGraph::SetSeriesWidth(long width)
{
    if (Series* series = current())
        series->width = width;
    redraw();
}

long CVxgGraph::GetSeriesWidth() const
{
    const Series* series = current();
    return series ? series->width : 0;
}

void CVxgGraph::SetSeriesSolidPoints(bool solid)
{
    if (Series* series = current())
        series->solid = solid;
    redraw();
}

bool CVxgGraph::GetSeriesSolidPoints() const
{
    const Series* series = current();
    return series && series->solid;
}

// Independent of SelectSeries; a point for a series that doesn't exist is dropped. Points stay in
// the order they were added, which is also the order the line joins them in.
void CVxgGraph::AddPoint(double x, double y, short series)
{
    if (series < 0 || series >= GetSeriesCount())
        return;
    m_series[static_cast<std::size_t>(series)].points.emplace_back(x, y);
    redraw();
}

int CVxgGraph::GetPointCount(short series) const
{
    return series >= 0 && series < GetSeriesCount()
               ? static_cast<int>(m_series[static_cast<std::size_t>(series)].points.size())
               : 0;
}

void CVxgGraph::SetXCaption(const CString& caption)
{
    m_xCaption = caption;
    redraw();
}

void CVxgGraph::SetYCaption(const CString& caption)
{
    m_yCaption = caption;
    redraw();
}

// The limits are stored as given. A reversed range mirrors the axis: with xmin 10 and xmax 0, the
// value 10 lies at the left edge and 0 at the right.
void CVxgGraph::SetAxisRange(double xmin, double xmax, double ymin, double ymax)
{
    m_xmin = xmin;
    m_xmax = xmax;
    m_ymin = ymin;
    m_ymax = ymax;
    redraw();
}

void CVxgGraph::SetAxesColor(COLORREF colour)
{
    m_axesColour = colour;
    redraw();
}

void CVxgGraph::SetGridColor(COLORREF colour)
{
    m_gridColour = colour;
    redraw();
}

void CVxgGraph::SetLabelColor(COLORREF colour)
{
    m_labelColour = colour;
    redraw();
}

void CVxgGraph::SetFrameColor(COLORREF colour)
{
    m_frameColour = colour;
    redraw();
}

void CVxgGraph::SetPlotAreaColor(COLORREF colour)
{
    m_plotColour = colour;
    redraw();
}

// Scales over the width less 1, as the right and bottom edges lie just outside the rectangle. With
// left 40, width 201 and a range of 0 to 10, x = 5 gives 40 + 100 = 140. Pixels count downwards,
// so y is taken from the bottom: with bottom 123, height 101 and a range of 0 to 100, y = 25 gives
// 122 - 25 = 97. Values outside the range are not clamped and land outside the plot.
CPoint CVxgGraph::toPixels(const CRect& plot, double x, double y) const
{
    const double width = m_xmax - m_xmin;
    const double height = m_ymax - m_ymin;
    // An empty range would divide by zero; all values then fall on the left or bottom edge.
    const double fx = width != 0 ? (x - m_xmin) / width : 0;
    const double fy = height != 0 ? (y - m_ymin) / height : 0;
    return CPoint(plot.left + static_cast<int>(std::lround(fx * (plot.Width() - 1))),
                  plot.bottom - 1 - static_cast<int>(std::lround(fy * (plot.Height() - 1))));
}

// The line comes first, so that the symbols lie on top of it. A single point has no line and shows
// by its symbol alone.
void CVxgGraph::drawSeries(CDC& dc, const CRect& plot, const Series& series) const
{
    if (series.lineStyle != kLineNone && series.points.size() > 1) {
        // A width of 0 or less is raised to 1.
        CPen pen(series.lineStyle == kLineDashed ? PS_DASH : PS_SOLID, static_cast<int>(std::max(1L, series.width)),
                 series.lineColour);
        CPen* old = dc.SelectObject(&pen);
        const CPoint first = toPixels(plot, series.points.front().first, series.points.front().second);
        dc.MoveTo(first.x, first.y);
        for (std::size_t i = 1; i < series.points.size(); ++i) {
            const CPoint to = toPixels(plot, series.points[i].first, series.points[i].second);
            dc.LineTo(to.x, to.y);
        }
        // The old pen goes back in before the local one is destroyed at the end of this block.
        dc.SelectObject(old);
    }
    // Symbol 0 means that no points are marked.
    if (series.symbol == 0)
        return;
    // Symbols other than the square are drawn as a smaller box, 1 + 1 + 1 = 3 pixels wide.
    const int half = series.symbol == kSymbolSquare ? vxggraph::kPointHalf : 1;
    const CBrush outline(series.pointColour);
    for (const auto& [x, y] : series.points) {
        const CPoint at = toPixels(plot, x, y);
        // The extra 1 makes up for the exclusive right and bottom edges: a centre at 140 with half
        // 3 gives 137 to 144, which covers pixels 137 to 143.
        const CRect box(at.x - half, at.y - half, at.x + half + 1, at.y + half + 1);
        if (series.solid)
            dc.FillSolidRect(box, series.pointColour);
        else
            dc.FrameRect(box, &outline);
    }
}

// Paints from back to front: frame, plot area, grid, axes, series, captions, labels. Moving a step
// changes what covers what. It works on any device context and on the area given, not on the
// window's own size.
void CVxgGraph::Draw(CDC& dc, const CRect& area) const
{
    dc.FillSolidRect(area, m_frameColour);
    // The plot keeps at least one pixel each way, so a small area can't turn it inside out. In an
    // area 30 wide starting at 0, left is 40 and right is the larger of 41 and 18, so 41.
    const CRect plot(area.left + vxggraph::kLeftRoom, area.top + vxggraph::kTopRoom,
                     std::max<int>(area.left + vxggraph::kLeftRoom + 1, area.right - vxggraph::kRightRoom),
                     std::max<int>(area.top + vxggraph::kTopRoom + 1, area.bottom - vxggraph::kBottomRoom));
    dc.FillSolidRect(plot, m_plotColour);

    CPen grid(PS_DOT, 1, m_gridColour);
    CPen* oldPen = dc.SelectObject(&grid);
    for (int i = 1; i < vxggraph::kGridLines; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: a plot 203 wide has
        // lines at offsets 40, 81, 121 and 162, not at multiples of 40.
        const int x = plot.left + plot.Width() * i / vxggraph::kGridLines;
        const int y = plot.top + plot.Height() * i / vxggraph::kGridLines;
        dc.MoveTo(x, plot.top);
        dc.LineTo(x, plot.bottom);
        dc.MoveTo(plot.left, y);
        dc.LineTo(plot.right, y);
    }
    CPen axes(PS_SOLID, 1, m_axesColour);
    // This returns the grid pen, which is ignored; oldPen still holds the pen from before both,
    // and selecting it back below releases the two locals.
    dc.SelectObject(&axes);
    dc.MoveTo(plot.left, plot.top);
    dc.LineTo(plot.left, plot.bottom - 1);
    dc.LineTo(plot.right, plot.bottom - 1);
    dc.SelectObject(oldPen);

    for (const Series& series : m_series)
        drawSeries(dc, plot, series);

    // Captions are drawn without a background, so they don't wipe out the colours beneath.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_labelColour);
    // The window's text serves as the chart's caption; a chart without a window has none.
    dc.DrawText(GetSafeHwnd() ? GetWindowText() : std::wstring(),
                CRect(area.left, area.top, area.right, plot.top), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    dc.DrawText(m_xCaption.str(), CRect(plot.left, plot.bottom, plot.right, area.bottom),
                DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    // Written horizontally above the axis, in the same strip as the chart's caption, and allowed
    // to reach 80 pixels past the axis.
    dc.DrawText(m_yCaption.str(), CRect(area.left, area.top, plot.left + 80, plot.top),
                DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // Switches off the data labels alone; the captions are already drawn by now.
    if (!m_labelsEnabled)
        return;
    for (const Label& label : m_labels) {
        const CPoint at = toPixels(plot, label.x, label.y);
        const CSize size = dc.GetTextExtent(label.text.str());
        // The label's lower left corner sits on its data point. A text of 50 by 14 pixels at (140,
        // 97) gets a box from 140 to 192 and from 83 to 97, 2 pixels wider than the text.
        const CRect box(at.x, at.y - size.cy, at.x + size.cx + 2, at.y);
        dc.FillSolidRect(box, label.backColour);
        // Set anew for each label, replacing the chart's label colour used for the captions.
        dc.SetTextColor(label.textColour);
        dc.DrawText(label.text.str(), box, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
}

void CVxgGraph::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

// Draws the chart at its present client size into a 32-bit bitmap and keeps that in m_picture.
// With an empty client area or a failed creation it returns early, and the picture from an earlier
// call stays.
void CVxgGraph::CopyToClipboard()
{
    CRect client;
    GetClientRect(&client);
    auto picture = std::make_unique<CBitmap>();
    if (client.IsRectEmpty() || !picture->CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    CBitmap* old = memory.SelectObject(picture.get());
    Draw(memory, client);
    // The bitmap is taken out of the memory context before it is handed on, so m_picture never
    // holds one that is still selected.
    memory.SelectObject(old);
    m_picture = std::move(picture);
}
