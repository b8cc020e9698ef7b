/*
 * Draws the needle guide of a probe's biopsy bracket as dashed lines with a depth label, plus a
 * cross stroke when the path is slanted. PlaceGuide stores the limited guide point, and DrawGuide
 * turns it into the marker position, which it leaves in m_drawnPoint. Draw and DrawMask share
 * DrawGuide and differ in colours and background. The entry point and angle are taken from the
 * probe at each use, so m_probe has to be checked before Entry is called.
 */
#include "Zones/CZoneBiopsy.h"

#include "platform/gui/CDC.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr const wchar_t* kBiopsySection = L"Settings\\Biopsy";
constexpr float kBiopsyDashes[] = {1, 3, 1, 3, 1, 3, 1, 20};
constexpr int kBiopsyLineReach = 1000;

} // namespace

// Reads the line setting at once, so that it is known before the first update.
CZoneBiopsy::CZoneBiopsy(const ZoneInfo& info) : CZoneNeedleGuide(info)
{
    ReadSingleLine();
}

void CZoneBiopsy::ReadSingleLine()
{
    m_singleLine = sysutil::GetProfileIntW(kBiopsySection, L"SingleBiopsyLine", 0);
}

bool CZoneBiopsy::HasGuideGeometry() const
{
    return m_probe && m_probe->hasBiopsy();
}

int CZoneBiopsy::GuideWidth() const
{
    return m_probe ? m_probe->m_biopsyWidth : 0;
}

// Reads the setting again, so a change takes effect with the next update.
void CZoneBiopsy::UpdateZone(bool force)
{
    ReadSingleLine();
    CZoneNeedleGuide::UpdateZone(force);
}

// Uses m_probe unchecked; callers must have made sure that there is one.
UPoint CZoneBiopsy::Entry() const
{
    // The bracket is fixed to the probe: no steering, and the extension
    // angle only where the probe's own geometry does not already place it.
    const bool plain = m_probe->isLinearArray() || m_probe->isConvexArray();
    return EntryPoint(m_probe->m_biopsyDepth, 0, plain ? 0 : m_probeExtensionAngle);
}

void CZoneBiopsy::PlaceGuide(CPoint point)
{
    if (!m_probe)
        return;
    const UPoint entry = Entry();
    // Limits the coordinate that leads: x for angles above 45000, y for the others.
    // DrawSlantedGuide derives the marker from the same coordinate.
    if (m_probe->m_biopsyAngle > 45000)
        point.x = LimitAlongX(point.x, entry);
    else
        point.y = LimitAlongY(point.y, entry);
    m_guidePoint = point;
}

CPoint CZoneBiopsy::PathPoint() const
{
    if (!m_probe)
        return CPoint(-1, -1);
    return PathPointAt(Entry(), m_probe->m_biopsyAngle, m_guidePoint.y);
}

// The order of the checks matters. Before the zone has been active since the mode change, nothing
// is touched; after that, a probe without biopsy geometry also switches the guide off. The
// geometry check comes ahead of every use of m_probe below.
void CZoneBiopsy::DrawGuide(CDC* dc, bool mask)
{
    const COLORREF colour = mask ? RGB(0, 0, 0) : RGB(0, 255, 255);
    const COLORREF text = mask ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (!m_activeSinceModeChange)
        return;
    if (!HasGuideGeometry()) {
        m_guideOn = false;
        return;
    }
    if (!m_guideOn)
        return;
    // The distance of each line from the centre path, in pixels: a width of 2000 at 100 microns
    // per pixel gives 20, plus the offset. A zero scale contributes nothing instead of dividing by
    // zero.
    const int spacing = m_singleLine ? 0 : (m_microns.y > 0 ? m_probe->m_biopsyWidth / m_microns.y : 0) + m_widthOffset;
    const int distance = m_probe->m_biopsyDistance / 1000;
    const int angle = m_probe->m_biopsyAngle;
    if (angle == 90000)
        return;
    m_drawnPoint = m_guidePoint;
    const UPoint entry = Entry();
    if (angle != 0) {
        DrawSlantedGuide(dc, colour, text, entry, spacing, distance);
        return;
    }
    const int reach = (m_flip & 2) ? -kBiopsyLineReach : kBiopsyLineReach;
    for (const int shift : {-spacing, spacing})
        DrawDashedLine(dc, kBiopsyDashes, 8, colour, CPoint(entry.x, entry.y + shift),
                       CPoint(entry.x, entry.y + shift + reach));
    m_drawnPoint = CPoint(entry.x, m_guidePoint.y);
    // Pixels become microns and then millimetres: 300 pixels at 100 microns are 30, to which the
    // probe's own distance is added.
    DrawLabel(dc, text, std::abs(m_guidePoint.y - entry.y) * m_microns.y / 1000 + distance, &m_font);
}

// Treats the path as y = k * x + b through the entry point. The guide lines are this line shifted
// up and down by the spacing, and the marker lies on the unshifted one.
void CZoneBiopsy::DrawSlantedGuide(CDC* dc, COLORREF colour, COLORREF text, const UPoint& entry, int spacing, int distance)
{
    const int angle = m_probe->m_biopsyAngle;
    const double k = PathSlope(angle);
    const double b = entry.y - std::trunc(entry.x * k);
    // The image's left edge, where the lines start.
    const UPoint top = PixelOf(m_bImageRect.left, 0, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const UPoint low = PixelOf(m_bImageRect.left, 100, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const int endX = (m_flip & 1) ? entry.x - kBiopsyLineReach : entry.x + kBiopsyLineReach;
    auto line = [&](int shift) {
        const double offset = b + shift;
        double startX = entry.x;
        // An upright image edge has no finite slope, so its x is used directly. Otherwise the
        // start is where the guide line crosses the edge.
        if (top.x == low.x) {
            startX = top.x;
        } else {
            const double edgeSlope = static_cast<double>(low.y - top.y) / (low.x - top.x);
            const double edgeOffset = top.y - edgeSlope * top.x;
            // Nearly parallel lines would cross far away or nowhere, so the start then stays at
            // the entry point.
            if (std::fabs(k - edgeSlope) >= 0.001)
                startX = (edgeOffset - offset) / (k - edgeSlope);
        }
        const int x = static_cast<int>(startX);
        const int y = angle > 5000 ? static_cast<int>(k * startX + offset) : entry.y;
        DrawDashedLine(dc, kBiopsyDashes, 8, colour, CPoint(x, y),
                       CPoint(endX, static_cast<int>(b + std::trunc(endX * k) + shift)));
    };
    line(spacing);
    // Without spacing both lines coincide and one is enough.
    if (spacing != 0)
        line(-spacing);

    CPoint marker;
    if (angle > 45000) {
        marker.x = m_guidePoint.x;
        marker.y = static_cast<int>(marker.x * k + b);
    } else {
        marker.y = m_guidePoint.y;
        marker.x = static_cast<int>((m_guidePoint.y - b) / k);
    }
    m_drawnPoint = marker;
    // Sizes the cross stroke, which runs at right angles to the path. A spacing of 40 gives z =
    // 12; with a slope of 4 that would reach 48 sideways, so z becomes 5 and the reach 20.
    double z = std::max(spacing * 0.5 - 8.0, 4.0);
    int half = 0;
    if (std::fabs(z * k) > 20.0) {
        z = 20.0 / k;
        half = static_cast<int>(z);
        // On very steep paths z drops below one pixel, and the stroke would lose its tilt.
        if (half == 0)
            half = 1;
    } else {
        half = static_cast<int>(z);
    }
    const int across = static_cast<int>(std::trunc(z * k));
    DrawMarkerStroke(dc, colour, CPoint(marker.x + across, marker.y - half),
                     CPoint(marker.x - across, marker.y + half));

    const int dy = std::abs(marker.y - entry.y) * m_microns.y / 1000;
    const int dx = std::abs(marker.x - entry.x) * m_microns.x / 1000;
    // The label shows the straight distance from the entry, rounded up: 30 down and 40 across give
    // 50, plus the probe's distance.
    DrawLabel(dc, text, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(dy * dy + dx * dx)))) + distance,
              &m_font);
}

void CZoneBiopsy::Draw(CDC* dc)
{
    DrawGuide(dc, false);
}

// White background first, then the guide in black on top of it.
void CZoneBiopsy::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawGuide(dc, true);
}
