/*
 * Measures the axis and the width across it between the end points of the outline, which must be
 * recalculated first, and hands both to PublishVolume as halves, since the volume formula takes
 * semi-axes.
 */
#include "Measurements/CEllipseVolume.h"

int CEllipseVolume::s_lastWidthY = -1;

void CEllipseVolume::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    m_outline.SetAxis(GetCaliperPt(0), GetCaliperPt(1));
    m_outline.Calculate();
    CValue a = CalcDistance(m_outline.m_axisStart, m_outline.m_axisEnd);
    const Gdiplus::PointF c(m_outline.m_otherAxisStart.x, m_outline.m_otherAxisStart.y);
    const Gdiplus::PointF d(m_outline.m_otherAxisEnd.x, m_outline.m_otherAxisEnd.y);
    CValue b = CalcDistance(c, d);
    PublishVolume(CValue(a.getValue() * 0.5, a.getUnit()), CValue(b.getValue() * 0.5, b.getUnit()));
}
