/*
 * Computes orifice flow from two calipers and draws the shell between them. CalcValue lets the
 * distance tool work first, then fits m_shell to the calipers, takes the aliasing velocity from
 * the colour scale and stores "V" and "Flow". Draw uses the shell that the last CalcValue left,
 * through the renderer tied to it in the constructor.
 */
#include "Measurements/CPisa.h"

#include "commonui/CDopplerScaling.h"

#include <algorithm>
#include <cmath>

CPisa::CPisa()
{
    m_renderer.SetGeometry(&m_shell);
    m_renderer.SetHalf(true);
    m_renderer.CreatePens(m_color, m_color, RGB(0, 255, 0));
}

void CPisa::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"DST", CValue::UNIT_MM, true);
    items.emplace_back(L"V", CValue::UNIT_M_S, true);
    items.emplace_back(L"Flow", CValue::UNIT_ML_S, true);
}

void CPisa::CalcValue()
{
    CBDistance::CalcValue();
    if (GetCaliperCount() != 2)
        return;
    const UPoint p0 = GetCaliperPt(0);
    const UPoint p1 = GetCaliperPt(1);
    // Caliper 1 is mirrored through caliper 0 so that the orifice lies at the middle of the axis:
    // calipers at (100,100) and (100,60) give an axis from (100,140) to (100,60).
    m_shell.SetAxis(UPoint(2 * p0.x - p1.x, 2 * p0.y - p1.y), p1);
    const float dx = static_cast<float>(p1.x - p0.x);
    const float dy = static_cast<float>(p1.y - p0.y);
    m_shell.SetWidth(std::sqrt(dx * dx + dy * dy));
    m_shell.Calculate();

    const int baseline = GetVariable(mvBaseline);
    const double perLevel = CDopplerScaling::GetVelPerPixel(static_cast<int>(CDopplerScaling::GetVSound()),
                                                            GetVariable(mvPRP), GetVariable(mvFreq), 256, 0, 1);
    // The aliasing velocity nearer the baseline: the shell's own.
    const double below = perLevel * (128 - baseline) * 100;
    // A baseline of 28 leaves 100 levels on one side and 156 on the other, so the 100 levels set
    // the velocity.
    const double above = perLevel * (baseline + 128) * 100;
    const double velocity = std::min(below, above);
    CValue radius = CalcDistance(p0, p1);
    radius.convert(CValue::UNIT_CM);
    // Centimetres squared times cm/s is ml/s: 0.8 cm at 40 cm/s gives about 161 ml/s.
    const double flow = 6.28 * radius.getValue() * radius.getValue() * velocity;
    Results results{
        {L"V", CValue(static_cast<float>(velocity), CValue::UNIT_CM_S)},
        {L"Flow", CValue(static_cast<float>(flow), CValue::UNIT_ML_S)},
    };
    SetMeasurement(results);
}

void CPisa::Draw(CDC* dc, bool mask)
{
    CBDistance::Draw(dc, mask);
    if (GetCaliperCount() == 2) {
        m_renderer.SelectPen(1);
        m_renderer.Draw(dc, mask);
    }
}
