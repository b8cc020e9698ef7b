/*
 * Derives a sphere from two calipers: half their pixel distance shapes the sketch, while half of
 * what CalcDistance returns gives the volume. CalcValue refreshes outline and renderer together,
 * and Draw shows them once both calipers exist.
 */
#include "Measurements/CSphereVolume.h"

#include <cmath>

CSphereVolume::CSphereVolume()
{
    m_renderer.SetGeometry(&m_outline);
    m_renderer.SetHalf(false);
    m_renderer.SetDepth(100.0f);
    m_renderer.CreatePens(m_color, m_color, RGB(0, 255, 0));
}

void CSphereVolume::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"VOL", CValue::UNIT_CM3, true);
}

// The arguments are copies, so converting them leaves the caller's values alone. For a sphere both
// are the radius: a 4 cm diameter gives 2 × 2 × 2 × 4.18879, about 33.5 cm³.
void CSphereVolume::PublishVolume(CValue a, CValue b)
{
    a.convert(CValue::UNIT_CM);
    b.convert(CValue::UNIT_CM);
    SetMeasurement(L"VOL", CValue(b.getValue() * b.getValue() * a.getValue() * kVolumeFactor, CValue::UNIT_CM3));
}

void CSphereVolume::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    const UPoint p0 = GetCaliperPt(0);
    const UPoint p1 = GetCaliperPt(1);
    const float dx = static_cast<float>(p1.x - p0.x);
    const float dy = static_cast<float>(p1.y - p0.y);
    const float radius = std::sqrt(dx * dx + dy * dy) / 2;
    m_outline.SetAxis(p0, p1);
    m_outline.SetWidth(radius);
    m_renderer.SetDepth(2 * radius);
    m_outline.Calculate();
    CValue r = CalcDistance(p0, p1);
    r = CValue(r.getValue() * 0.5, r.getUnit());
    PublishVolume(r, r);
}

void CSphereVolume::Draw(CDC* dc, bool mask)
{
    if (GetCaliperCount() >= 2) {
        m_renderer.SelectPen(GetCalMoving() != -1 ? 1 : 0);
        m_renderer.Draw(dc, mask);
    }
    CMeasurement::Draw(dc, mask);
}
