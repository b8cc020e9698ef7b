/*
 * Draws time marks, a rising velocity scale and a bottom line for the vector Doppler spectrum,
 * either normally or as a mask, through one shared path. UpdateZone reads the zone variables into
 * the fields and sets the display height, scale factor and baseline in CDopplerScaling. Drawing
 * later asks CDopplerScaling for the velocity per pixel, so it relies on an update having run
 * first. CopyInit carries the same fields over to a copied zone.
 */
#include "Zones/CZoneVecDopScale.h"

#include "commonui/CDopplerScaling.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CZoneVecDopScale::CZoneVecDopScale(const ZoneInfo& info) : CZoneSpectrumScale(info)
{
}

void CZoneVecDopScale::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneSpectrumScale::GetVariablesToAssign(list);
    for (const char* id : {"Vec Receive Angle", "Vec Spectrum Method", "Vec Velocity Scale"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

// The variables are read again on each call, whatever force says; force only reaches the base
// class. The scaling values are set before the redraw, so that the redraw already uses them.
void CZoneVecDopScale::UpdateZone(bool force)
{
    CZoneSpectrumScale::UpdateZone(force);
    m_receiveAngle = GetIntVariable("Vec Receive Angle", 0, 0, nullptr, nullptr);
    m_spectrumMethod = GetIntVariable("Vec Spectrum Method", 1, 1, nullptr, nullptr);
    m_velocityScale = GetIntVariable("Vec Velocity Scale", 10, 10, nullptr, nullptr);
    const int h = m_clientRect.Height();
    CDopplerScaling::SetPWDisplayHeight(h / 2);
    CDopplerScaling::SetVecDopScaleFactor(1.0);
    CDopplerScaling::SetBaselineStartPos(h / 2);
    if (GetSafeHwnd())
        RedrawWindow();
}

// The cast yields null for a source of another class, and the three fields then keep their present
// values.
void CZoneVecDopScale::CopyInit(const CSupportECGSync* other)
{
    CZoneSpectrumScale::CopyInit(other);
    // The copy draws with the live zone's velocity scale too, so that it
    // shows the same velocities.
    if (const auto* live = dynamic_cast<const CZoneVecDopScale*>(other)) {
        m_receiveAngle = live->m_receiveAngle;
        m_spectrumMethod = live->m_spectrumMethod;
        m_velocityScale = live->m_velocityScale;
    }
}

int CZoneVecDopScale::LabelStep(int n)
{
    // The step grows with the range so that labels don't crowd: 29 still gives 5, 30 gives 10, and
    // 160 gives 25.
    if (n <= 10)
        return 2;
    if (n < 30)
        return 5;
    if (n <= 80)
        return 10;
    if (n < 160)
        return 20;
    if (n < 250)
        return 25;
    return 50;
}

void CZoneVecDopScale::DrawVelocityScale(CDC* dc, bool mask)
{
    CDopplerScaling::SetPWVesselAngle(0);
    const double v = CDopplerScaling::GetVelPerPixel();
    const double q = v * (m_velocityScale / 100.0) * 0.125;
    // The receive angle is held in thousandths of a degree, so 15000 becomes 15 degrees. At the
    // initial angle of 0 the sine is 0, and the test below leaves out both caption and ticks.
    const double a = (m_receiveAngle / 1000) * std::numbers::pi / 180;
    const double m = std::min(std::cos(a), std::sin(a));
    // An angle with a sine or cosine of 0 or less gives no usable scale
    // (the cosine of 90 degrees comes out a rounding error above 0).
    if (m <= 1e-9 || q <= 0)
        return;
    const int h = m_clientRect.Height();
    const double top = h * q * 100 / m;
    // Pixels per 10 cm/s, the inverse of the line above: a velocity equal to top lands exactly h
    // pixels above the bottom. With h 400, q 0.0006 and m 0.5, top is 48 and p about 83.3, so the
    // label 40 sits near row 67.
    const double p = m * 0.1 / q;
    CFont font;
    font.CreatePointFont(90, L"Arial-BoldMT");
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(Ink(kLabelColor, mask));
    DrawLabel(dc, 30, 0, L"[cm/s]");
    const int n = static_cast<int>(top);
    const int step = LabelStep(n);
    // Keeps labels out of roughly the top 5 percent. For a top of 48 the limit is 45.6 and the
    // step 10, giving 10, 20, 30 and 40.
    const double limit = top - 0.05 * n;
    for (int k = step; k < limit; k += step)
        DrawTick(dc, sysutil::round(h - k / 10.0 * p), true, k, mask);
    // The local font must be out of the device context before its destructor deletes it.
    dc->SelectObject(previous);
}

void CZoneVecDopScale::DrawScale(CDC* dc, bool mask)
{
    BeginDrawing(dc, mask);
    DrawCursorWhenFrozen(dc, mask);
    DrawTimeScale(dc, mask);
    DrawVelocityScale(dc, mask);
    const int h = m_clientRect.Height();
    DrawLine(dc, m_clientRect.left, h - 1, m_clientRect.right, h - 1, Ink(kLabelColor, mask));
}

void CZoneVecDopScale::Draw(CDC* dc)
{
    DrawScale(dc, false);
}

void CZoneVecDopScale::DrawMask(CDC* dc)
{
    DrawScale(dc, true);
}
