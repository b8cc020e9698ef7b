/*
 * Draws an epidural needle guide with its depth scale, marker and label. Draw and DrawMask both
 * end in DrawGuide and differ in colour: cyan lines and white text for the screen, black for both
 * on the mask's white fill. The geometry comes from m_probe, so without a probe, or with one that
 * has no epidural data, DrawGuide switches the guide off and draws nothing. PlaceGuide sets the
 * point from which DrawGuide later takes the marker's height and its depth in millimetres.
 */
#include "Zones/CZoneEpidural.h"

#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr float kEpiduralDashes[] = {2, 2, 2, 2, 2, 2, 2, 10};

// Microns up to whole millimetres.
int epiduralCeilMillimetres(int microns)
{
    // 4200 microns become 5 mm.
    return sysutil::CeilDivide(microns, 1000);
}

} // namespace

CZoneEpidural::CZoneEpidural(const ZoneInfo& info) : CZoneNeedleGuide(info)
{
    m_scaleFont.CreatePointFont(80, L"Arial");
    m_labelFont.CreatePointFont(100, L"Arial Bold");
}

bool CZoneEpidural::HasGuideGeometry() const
{
    return m_probe && m_probe->hasEpidural();
}

int CZoneEpidural::GuideWidth() const
{
    return m_probe ? m_probe->m_epiduralWidth : 0;
}

UPoint CZoneEpidural::Entry() const
{
    // Uses m_probe without a test, so callers check it first, as PlaceGuide and PathPoint do.
    return EntryPoint(m_probe->m_epiduralDepthOffset, m_bDeviationAngle, m_probeExtensionAngle);
}

void CZoneEpidural::PlaceGuide(CPoint point)
{
    if (!m_probe)
        return;
    point.x = LimitAlongX(point.x, Entry());
    m_guidePoint = point;
}

CPoint CZoneEpidural::PathPoint() const
{
    if (!m_probe)
        return CPoint(-1, -1);
    return PathPointAt(Entry(), m_probe->m_biopsyAngle, m_guidePoint.y);
}

void CZoneEpidural::DrawGuide(CDC* dc, bool mask)
{
    // Cleared ahead of the early returns, so GetScaleTexts is empty whenever the guide is not
    // drawn.
    m_scaleTexts.clear();
    if (!HasGuideGeometry()) {
        m_guideOn = false;
        return;
    }
    if (!m_guideOn)
        return;
    const COLORREF colour = mask ? RGB(0, 0, 0) : RGB(0, 255, 255);
    const COLORREF text = mask ? RGB(0, 0, 0) : RGB(255, 255, 255);
    const int pixel = m_microns.y;
    const int spacing = (pixel > 0 ? m_probe->m_epiduralWidth / pixel : 0) + m_widthOffset;
    const int half = spacing / 2;
    const int centre = (m_bImageRect.right - m_bImageRect.left) / 2;
    auto at = [&](int sample) {
        return sysutil::GetPixelCoordinates(centre, sample, m_origin, m_microns, m_bSamplingFreq, 0, 0, m_probe,
                                            m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(),
                                            m_clientRect.Height(), m_flip);
    };
    const UPoint bottom = at(m_bImageRect.bottom);
    const UPoint top = at(m_bImageRect.top);
    DrawDashedLine(dc, kEpiduralDashes, 8, colour, CPoint(bottom.x - half, bottom.y), CPoint(top.x - half, top.y));
    DrawDashedLine(dc, kEpiduralDashes, 8, colour, CPoint(bottom.x, bottom.y), CPoint(top.x, top.y));

    const int offset = epiduralCeilMillimetres(m_probe->m_epiduralDepthOffset);
    const COLORREF previousColour = dc->SetTextColor(text);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    CFont* previousFont = dc->SelectObject(&m_scaleFont);
    if (pixel > 0) {
        // Pixels per 10 mm: at 300 microns a pixel, 33.3 rounds up to 34. Rounding up also keeps
        // the step at 1 or more; with a step of 0 the loop below would not end.
        const int step = sysutil::CeilDivide(10000, pixel);
        int value = offset;
        for (int y = top.y - 9; y < bottom.y; y += step, value += 10) {
            m_scaleTexts.emplace_back(y, platform::wformat(L"%d mm", value));
            dc->TextOut(bottom.x + 10, y, m_scaleTexts.back().second);
        }
    }
    dc->SelectObject(previousFont);
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColour);

    // The stroke is at least 4 pixels long: with half at 1 it runs from 3 pixels right of bottom.x
    // to 1 pixel left of it.
    DrawMarkerStroke(dc, colour, CPoint(bottom.x + std::max(half, 4) - half, m_guidePoint.y),
                     CPoint(bottom.x - half, m_guidePoint.y));
    // 200 pixels below the top at 150 microns a pixel make 30 mm, to which the offset is added.
    DrawLabel(dc, text, (m_guidePoint.y - top.y) * pixel / 1000 + offset, &m_labelFont);
}

void CZoneEpidural::Draw(CDC* dc)
{
    DrawGuide(dc, false);
}

void CZoneEpidural::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawGuide(dc, true);
}
