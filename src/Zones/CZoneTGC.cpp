/*
 * Turns the gain curve, the general gain and the automatic curve into one percentage per pixel row
 * and draws them as a line. UpdateZone reads the variables, fills m_points and then restarts the
 * hide timer, so each update brings the curve back into view. When the timer fires, OnTimer hides
 * the curve and redraws. DoAction edits the control points and sends the curve out as a variable.
 */
#include "Zones/CZoneTGC.h"

#include "Zones/CAttrDlgGain.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/DialogResults.h"
#include "seqbuild/DynamicReceptionFunction.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr EVarAccess kTgcReadWrite = static_cast<EVarAccess>(-1);
constexpr int kTgcGainLimit = 3000;

} // namespace

CZoneTGC::CZoneTGC(const ZoneInfo& info) : CZone(info)
{
}

void CZoneTGC::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "curve variable (req)", VARTYPE_GAINCURVE, kTgcReadWrite);
    VariableUtility::AddAssignment(list, "hide timeout variable", VARTYPE_INTEGER, kTgcReadWrite);
    VariableUtility::AddAssignment(list, "linecolor variable", VARTYPE_COLOR, kTgcReadWrite);
    VariableUtility::AddAssignment(list, "general gain", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Digital TGC Sensitivity", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Auto TGC Curve", VARTYPE_ARRAY, ACCESS_READ);
}

void CZoneTGC::FillPoints(int rows, int generalGain)
{
    std::vector<int> automatic;
    GetArrayVariable("Auto TGC Curve", automatic);
    DynamicReceptionFunction offsets(std::vector<std::int32_t>(automatic.begin(), automatic.end()));
    // Resampled to the row count, so that entry i belongs to pixel row i.
    offsets.Resample(rows);
    const std::vector<std::int32_t>& extra = offsets.GetPoints();
    const int sensitivity = GetIntVariable("Digital TGC Sensitivity", 100, 100, nullptr, nullptr);
    std::vector<double> values;
    m_gainCurve.Interpolate(values, -sensitivity, sensitivity, rows);
    const int gain = std::clamp(generalGain, -kTgcGainLimit, kTgcGainLimit);
    // Maps -3000..3000 to 0..100: a gain of 0 gives 50 and 1500 gives 75. The clamp above keeps
    // the result in that range.
    const int offset = (gain + kTgcGainLimit) * 100 / (2 * kTgcGainLimit);
    m_points.clear();
    for (int i = 0; i < rows && i < static_cast<int>(values.size()); ++i) {
        double p = values[i] + offset;
        // Rows beyond the automatic curve get no addition.
        if (i < static_cast<int>(extra.size()))
            p += extra[i];
        // The sum can leave the percent range: 20 + 75 + 10 is 105 and is stored as 100.
        m_points.push_back(sysutil::round(std::clamp(p, 0.0, 100.0)));
    }
}

void CZoneTGC::RestartHideTimer()
{
    if (m_hideTimeout == 0) {
        // Never hidden: a time-out running from before must not hide it.
        if (m_timerRunning)
            KillTimer(kHideTimer);
        m_timerRunning = false;
        m_visible = true;
        return;
    }
    // A timer needs a window; without one, visibility and timer state stay as they are.
    if (!GetSafeHwnd())
        return;
    // While the timer runs the curve is already visible, since OnTimer clears both flags together;
    // a new update then only starts the wait afresh.
    if (!m_timerRunning) {
        m_visible = true;
        m_timerRunning = true;
    } else {
        KillTimer(kHideTimer);
    }
    // The time-out is in seconds and the timer takes milliseconds, so 5 becomes 5000.
    SetTimer(kHideTimer, static_cast<unsigned>(m_hideTimeout) * 1000u);
}

void CZoneTGC::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    m_hideTimeout = GetIntVariable("hide timeout variable", 0, 0, nullptr, nullptr);
    m_lineColor = GetColorVariable("linecolor variable", kDefaultLineColor);
    GetGainVariable("curve variable (req)", m_gainCurve);
    const int generalGain = GetIntVariable("general gain", 0, 0, nullptr, nullptr);
    // Needs m_gainCurve to be read already; the rows come from the client height.
    FillPoints(m_clientRect.bottom - m_clientRect.top, generalGain);
    RestartHideTimer();
}

void CZoneTGC::OnTimer(std::uintptr_t id)
{
    if (id == kHideTimer) {
        m_visible = false;
        // Window timers repeat until killed, and this one should fire once.
        KillTimer(kHideTimer);
        m_timerRunning = false;
        RedrawWindow();
    }
    CZone::OnTimer(id);
}

void CZoneTGC::DrawCurve(CDC* dc, COLORREF color)
{
    const CRect& c = m_clientRect;
    CPen pen(PS_SOLID, 1, color);
    CPen* previous = dc->SelectObject(&pen);
    if (utilsOrvena::DevMode) {
        // In developer mode a horizontal line marks the selected point: at height 400, point 3
        // lies 150 rows down.
        const int y = c.top + c.Height() / 8 * m_selectedPoint;
        dc->MoveTo(c.left, y);
        dc->LineTo(c.right, y);
    }
    const int rows = c.Height();
    // m_points dates from the last update; if the zone has more rows now, the curve is skipped
    // rather than read past its end.
    if (rows > 0 && static_cast<int>(m_points.size()) >= rows) {
        // One less than the width, so 100 percent falls on the last column: a width of 101 puts it
        // at x = 100.
        const int span = c.Width() - 1;
        dc->MoveTo(span * m_points[0] / 100, c.top);
        for (int i = 1; i < rows; ++i)
            dc->LineTo(span * m_points[i] / 100, c.top + i);
    }
    dc->SelectObject(previous);
}

void CZoneTGC::Draw(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, ScreenBackground());
    if (m_visible)
        DrawCurve(dc, m_lineColor);
}

void CZoneTGC::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    if (m_visible)
        DrawCurve(dc, RGB(0, 0, 0));
}

void CZoneTGC::DoAction(int code, long)
{
    if (!ZoneActivable())
        return;
    // Keeps the index inside the array before the reference is taken.
    m_selectedPoint = std::clamp(m_selectedPoint, 0, UGainCurve::kPointCount - 1);
    std::int32_t& value = m_gainCurve.points[m_selectedPoint];
    // Code 0 selects the next point, going from the last back to the first; 1 and 2 move the value
    // by 10 within 0..255, so 250 goes up to 255.
    if (code == 0)
        m_selectedPoint = (m_selectedPoint + 1) % UGainCurve::kPointCount;
    else if (code == 1)
        value = std::max(value - 10, 0);
    else if (code == 2)
        value = std::min(value + 10, 255);
    // m_points is not refilled here; that is left to UpdateZone.
    UpdateVariable("curve variable (req)", m_gainCurve, nullptr);
    if (GetSafeHwnd())
        RedrawWindow();
}

int CZoneTGC::ShowPropertiesDlg()
{
    CAttrDlgGain dialog;
    dialog.m_hideTimeout = GetIntVariable("hide timeout variable", 0, 0, nullptr, nullptr);
    dialog.m_curvePicker.SetBkColour(GetColorVariable("linecolor variable", kDefaultLineColor));
    const int result = dialog.DoModal();
    // Any other result leaves both variables untouched.
    if (result == IDOK) {
        SetVariable("hide timeout variable", dialog.m_hideTimeout);
        SetVariable("linecolor variable", dialog.m_curvePicker.GetBkColour());
    }
    return result;
}
