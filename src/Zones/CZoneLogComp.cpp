/*
 * Plots the log-compression table as a curve with labelled ticks. UpdateZone passes the variables
 * to m_logComp and recalculates; Draw then reads the finished table, asking InputIndexAt which
 * entry belongs to each column. A mouse release only switches that mapping between linear and
 * logarithmic, so the table itself stays as it is.
 */
#include "Zones/CZoneLogComp.h"

#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr EVarAccess kLogCompReadWrite = static_cast<EVarAccess>(-1);

} // namespace

CZoneLogComp::CZoneLogComp(const ZoneInfo& info) : CZone(info)
{
}

void CZoneLogComp::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "border color", VARTYPE_COLOR, kLogCompReadWrite);
    VariableUtility::AddAssignment(list, "line color", VARTYPE_COLOR, kLogCompReadWrite);
    for (const char* id : {"OutputPivot", "DynRange 1", "DynRange 2", "New Reject Level"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kLogCompReadWrite);
}

void CZoneLogComp::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    prmsLogComp params;
    // The current parameters are fetched first, so fields that the four variables do not cover
    // keep their values when the set is written back.
    m_logComp.GetLogCompParams(params);
    params.m_outputPivot = GetIntVariable("OutputPivot", 0, 0, nullptr, nullptr);
    params.m_dynRange2 = GetIntVariable("DynRange 2", 0, 0, nullptr, nullptr);
    params.m_dynRange1 = GetIntVariable("DynRange 1", 0, 0, nullptr, nullptr);
    params.m_rejectLevel = GetIntVariable("New Reject Level", 0, 0, nullptr, nullptr);
    m_logComp.SetLogCompParams(params);
    if (force)
        m_logComp.ForceAllCalcs();
    m_logComp.Calculate();
    m_borderColor = GetColorVariable("border color", kDefaultColor);
    m_lineColor = GetColorVariable("line color", kDefaultColor);
}

// Both axes run from index 0 at x = 0 to the last index at x = w - 1, so w must be greater than 1.
// With a last index of 900 and w = 101, column 50 gives 450 on the linear axis and 900 * (3.162 -
// 1) / 9, about 216, on the logarithmic one.
int CZoneLogComp::InputIndexAt(int x, int w) const
{
    const int last = LogCompression::GetTableSize() - 1;
    if (m_linearInput)
        return sysutil::RoundDivide(x * last, w - 1);
    return sysutil::round(last * (std::pow(10.0, static_cast<double>(x) / (w - 1)) - 1) / 9);
}

void CZoneLogComp::DrawTick(CDC* dc, int x, int textHeight, const std::wstring& label)
{
    const int bottom = m_clientRect.bottom;
    dc->TextOut(x, bottom - textHeight - 2, L"|");
    const CSize extent = dc->GetTextExtent(label);
    dc->TextOut(x - extent.cx / 2, bottom - 2 * textHeight - 2, label);
}

void CZoneLogComp::Draw(CDC* dc)
{
    const CRect& c = m_clientRect;
    dc->FillSolidRect(c, ScreenBackground());
    const CBrush border(m_borderColor);
    dc->FrameRect(c, &border);
    CPen pen(PS_SOLID, 1, m_lineColor);
    CPen* previousPen = dc->SelectObject(&pen);
    CFont font;
    // The size is in tenths of a point, so 80 means 8 points.
    font.CreatePointFont(80, L"Arial Narrow");
    CFont* previousFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kTextColor);

    const std::uint8_t* table = m_logComp.GetTable();
    const int n = LogCompression::GetTableSize();
    // Leaves two pixels free on each side, which is why the columns below are drawn at x + 2.
    const int w = c.Width() - 4;
    const int h = c.Height() - 4;
    const int textHeight = dc->GetTextExtent(L"|").cy;
    // Turns an output level of 0 to 255 into a row, with high levels at the top. For h = 100,
    // level 255 gives row 1, 128 gives row 51 and 0 gives row 101. It reads the table, so it may
    // be called only inside the null check below.
    const auto rowOf = [h, table](int index) { return h - sysutil::RoundDivide(h * table[index], 255) + 1; };
    if (table) {
        dc->MoveTo(2, rowOf(0));
        dc->TextOut(2, c.bottom - textHeight - 2, L"|");
        dc->TextOut(2, c.bottom - 2 * textHeight - 2, L"0");
        // The width of the table size as text, with a leading space, keeps neighbouring labels
        // apart. The minimum of 1 protects the modulo in the loop from a zero divisor.
        const int spacing = std::max(1, static_cast<int>(dc->GetTextExtent(platform::wformat(L" %d", n)).cx));
        for (int x = 1; x < w; ++x) {
            const int index = std::clamp(InputIndexAt(x, w), 0, n - 1);
            dc->LineTo(x + 2, rowOf(index));
            if (x % spacing == 0)
                DrawTick(dc, x + 2, textHeight, std::to_wstring(index));
        }
    }
    const std::wstring name = GetName(false);
    dc->TextOut(2, 1, name);
    // An empty name has no height of its own, so a bar is measured instead and the axis caption
    // still lands on the second line.
    const int nameHeight = dc->GetTextExtent(name.empty() ? L"|" : name).cy;
    dc->TextOut(2, nameHeight + 1, m_linearInput ? L"(Input Linear)" : L"(Input Log)");
    // The old font and pen are selected again before the local ones are destroyed on return.
    dc->SelectObject(previousFont);
    dc->SelectObject(previousPen);
}

void CZoneLogComp::MouseChangeVariableValueRelease(CPoint)
{
    m_linearInput = !m_linearInput;
    if (GetSafeHwnd())
        Invalidate();
}
