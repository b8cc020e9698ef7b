/*
 * Paints the tracking overlay on the image and shows the hints that go with it. The colour pass
 * and the mask pass share one routine, which first settles the free drawing area and then calls
 * the parts that the sensor quality and the needle's position relative to the image plane allow.
 * Positions are stored unflipped and turned to the image flip just before they are drawn. Needle
 * properties are read under the needle lock and copied into locals, so no needle pointer outlives
 * its lock. The hints run apart from painting, through the notification zone and a timer.
 */
#include "Zones/CZoneGPS.h"

#include "Zones/CZoneNotification.h"
#include "Zones/GpsNeedleGeometry.h"
#include "Zones/GpsStatusTexts.h"

#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CriticalSectionLock.h"
#include "gps/GPS.h"
#include "gps/LocatorFactory.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace {

constexpr COLORREF kGpsNeutral = RGB(200, 200, 200);
constexpr COLORREF kGpsNeedleInView = RGB(60, 150, 60);
constexpr COLORREF kGpsOffView = RGB(128, 128, 128);
constexpr COLORREF kGpsOutline = RGB(255, 0, 0);
constexpr COLORREF kGpsHole = RGB(255, 255, 0);
constexpr COLORREF kGpsGreenIntersection = RGB(20, 200, 20);
// Indexed by quality class minus one, from red for class 1 to green for class 5.
constexpr COLORREF kGpsClassColours[5] = {RGB(245, 50, 16), RGB(244, 176, 17), RGB(224, 241, 20), RGB(136, 235, 27),
                                       RGB(24, 237, 51)};
constexpr COLORREF kGpsBarNear = RGB(18, 177, 38);
constexpr COLORREF kGpsBarMiddle = RGB(168, 180, 15);
constexpr COLORREF kGpsBarFar = RGB(183, 38, 12);

// In the mask pass each colour turns black, so that what is drawn stands out from the white ground
// DrawMask lays down. Colours used in shared drawing code have to pass through here.
COLORREF gpsInk(COLORREF colour, bool mask)
{
    return mask ? RGB(0, 0, 0) : colour;
}

// Pictures are loaded once per path for the life of the process.
Gdiplus::Bitmap* gpsPicture(const std::wstring& path)
{
    static std::mutex lock;
    static std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> pictures;
    std::lock_guard guard(lock);
    auto& slot = pictures[path];
    // A load that yields null leaves the slot empty, so the next call tries again. The map keeps
    // ownership and nothing is erased from it; callers must not delete the picture.
    if (!slot)
        slot = LoadImageFromIconStore(path);
    return slot.get();
}

void gpsLine(CDC* dc, CPoint from, CPoint to)
{
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
}

void gpsFrame(CDC* dc, const CRect& rect, COLORREF colour)
{
    CBrush brush(colour);
    dc->FrameRect(rect, &brush);
}

}  // namespace

CPoint CZoneGPS::Flip(CPoint point) const
{
    return GpsNeedleGeometry::Flipped(point, m_clientRect, m_imageFlip);
}

void CZoneGPS::Draw(CDC* dc)
{
    DrawOverlay(dc, false);
    // Only the colour pass moves the countdown on; doing it in DrawOverlay would count a frame
    // twice when its mask is drawn too.
    AdvanceRegistrationCountdown();
}

void CZoneGPS::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawOverlay(dc, true);
}

void CZoneGPS::DrawOverlay(CDC* dc, bool mask)
{
    m_drawArea = m_clientRect;
    // The mini panel covers part of a fullscreen image on the main screen, so the area is cut at
    // the panel's near edge. The panel position is in screen coordinates and must be converted
    // first. With a left layout, a zone from 0 to 1000 and a panel starting at 800, the area ends
    // at 800.
    if (utilsOrvena::IsConsoleOnMainScreen() && utilsOrvena::IsFullscreen()) {
        CRect panel = utilsOrvena::GetMiniPanelPos();
        if (GetSafeHwnd())
            ScreenToClient(&panel);
        if (utilsOrvena::IsLayoutLeft())
            m_drawArea.right = std::min(m_drawArea.right, panel.left);
        else
            m_drawArea.left = std::max(m_drawArea.left, panel.right);
    }
    // The area also ends above the blocked rectangle; an empty rectangle must not count, or its
    // top would cut the area.
    if (!m_rBlocked.IsRectEmpty())
        m_drawArea.bottom = std::min(m_drawArea.bottom, m_rBlocked.top);
    m_statusText.clear();
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    // None of the tracked parts is drawn while m_bReloadParams is set or the tracker is
    // unavailable. The status text stays outside this test, so the calibration and start-up
    // messages still appear.
    if (m_probe && m_probe->supportsGPS() && tracker && tracker->IsGPSAvailable() && !m_bReloadParams) {
        if (m_bNeedleTrackOn) {
            if (!IsNeedleInPlane())
                DrawIntersection(dc, mask);
            DrawNeedleText(dc, mask);
        }
        // Needle class 1 is too low for the needle itself and the side bars, although the side
        // view in DrawProbeHead already accepts it.
        if (m_classes.needle > 1) {
            if (m_bNeedleTrackOn)
                DrawNeedle(dc, mask);
            if (m_drawSideBar && IsNeedleNearPlane())
                DrawSideBars(dc, mask);
        }
        if (m_drawProbeHead)
            DrawProbeHead(dc, mask);
        DrawQualityMeter(dc, mask);
        DrawOrganPoints(dc, mask);
        DrawMarks(dc, mask);
    }
    DrawStatusText(dc, mask);
}

void CZoneGPS::DrawIntersection(CDC* dc, bool mask)
{
    if (m_bProbeCalibrating)
        return;
    const CPoint at = Flip(m_intersectionPt);
    // The sign of the distance does not matter: with the default limit of 2.2, both 2.0 and -2.0
    // give green, while 3.0 gives the neutral colour.
    const COLORREF colour = std::fabs(m_params.Distance) < m_greenMarkDist ? kGpsGreenIntersection : kGpsNeutral;
    CPen pen(PS_DOT, 2, gpsInk(colour, mask));
    CPen* old = dc->SelectObject(&pen);
    if (m_drawCircleIntersect && m_microns.y != 0) {
        // The circle stands for a radius of 4 mm on a convex probe and 2 mm on others; at 100
        // microns per pixel that is 40 or 20 pixels.
        const int radius = (IsConvex() ? 4000 : 2000) / m_microns.y;
        CBrush hollow;
        CBrush* oldBrush = dc->SelectObject(&hollow);
        dc->Ellipse(CRect(at.x - radius, at.y - radius, at.x + radius, at.y + radius));
        dc->SelectObject(oldBrush);
    } else {
        // Four short diagonal strokes run from 8 to 4 pixels off the centre, which leaves the
        // crossing point itself uncovered.
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                gpsLine(dc, CPoint(at.x + 8 * sx, at.y + 8 * sy), CPoint(at.x + 4 * sx, at.y + 4 * sy));
    }
    // The old pen goes back before the local one is destroyed, since GDI must not lose an object
    // that is still selected. The other drawing methods keep the same order.
    dc->SelectObject(old);
}

void CZoneGPS::DrawNeedleText(CDC* dc, bool mask)
{
    if (m_needlePort < 0)
        return;
    std::wstring name;
    {
        // The name is copied inside the lock because the pointer refers to a needle that the lock
        // protects.
        CriticalSectionLock lock(m_csNeedles);
        const CNeedleCalibration* needle = SelectedNeedle();
        name = needle ? needle->getName() : GetStr("zones.gps.noneedleselected").str();
        if (needle && needle->getType() == GpsNeedleVirtuTRAX && !m_bCustomNeedle)
            name += L" Needs Calibration!";
    }
    CFont* old = dc->SelectObject(&m_font14);
    dc->SetTextColor(gpsInk(kGpsNeutral, mask));
    dc->SetBkMode(TRANSPARENT);
    CRect area = m_drawArea;
    // With an area 800 pixels wide, the needle name starts 100 pixels from its left edge and the
    // port, after the second shift, at 500.
    area.left += m_drawArea.Width() / 8;
    dc->DrawText(GetStr("zones.gps.needletype", name).str(), &area, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    area.left += m_drawArea.Width() * 4 / 8;
    // The port is shown one lower than it is stored: m_needlePort 2 appears as 1.
    dc->DrawText(GetStr("zones.gps.activeport", m_needlePort - 1).str(), &area, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    dc->SelectObject(old);
}

void CZoneGPS::DrawNeedle(CDC* dc, bool mask)
{
    if (m_bProbeCalibrating || m_bNeedleCalibrating)
        return;
    CPoint from;
    CPoint to;
    // The crossings are computed from the unflipped tip and angle, so the tip and both ends are
    // flipped together afterwards; flipping the tip earlier would no longer match the angle.
    if (!GpsNeedleGeometry::Crossings(m_tipPt, m_params.AngleInPlane, m_clientRect, from, to))
        return;
    // An off-view needle is left out entirely when it lies in the plane; out of the plane it is
    // drawn in grey.
    const bool offView = IsNeedleOffView();
    if (offView && IsNeedleInPlane())
        return;
    const CPoint tip = Flip(m_tipPt);
    from = Flip(from);
    to = Flip(to);
    // The path ahead.
    CPoint pathStart = tip;
    CPoint pathEnd = to;
    bool pathShown = true;
    // Only a linear image is a plain rectangle, so only there is the path clipped to it. The flip
    // can swap the corners, hence the minimum and maximum for each side.
    if (IsLinear()) {
        const UPoint topLeft = PixelOf(m_bImageRect.left, m_bImageRect.top, m_bSamplingFreq, 0, m_imageFlip);
        const UPoint bottomRight = PixelOf(m_bImageRect.right, m_bImageRect.bottom, m_bSamplingFreq, 0, m_imageFlip);
        CRect image(std::min(topLeft.x, bottomRight.x), std::min(topLeft.y, bottomRight.y),
                    std::max(topLeft.x, bottomRight.x), std::max(topLeft.y, bottomRight.y));
        pathShown = GpsNeedleGeometry::ClipSegment(pathStart, pathEnd, image);
    }
    {
        CPen pen(PS_DOT, 1, gpsInk(offView ? kGpsOffView : kGpsNeedleInView, mask));
        CPen* old = dc->SelectObject(&pen);
        if (pathShown)
            gpsLine(dc, pathStart, pathEnd);
        dc->SelectObject(old);
    }
    // With the tip practically on the crossing there is no direction to divide by. The path ahead
    // has already been drawn and stays.
    const double length = std::hypot(from.x - tip.x, from.y - tip.y);
    if (length < 1 || m_microns.x == 0 || m_microns.y == 0)
        return;
    // Unit vector from the tip back towards where the needle comes from,
    // and its normal.
    const double ux = (from.x - tip.x) / length;
    const double uy = (from.y - tip.y) / length;
    const double nx = -uy;
    const double ny = ux;
    double width = 0;
    double holeStart = 0;
    double holeEnd = 0;
    {
        CriticalSectionLock lock(m_csNeedles);
        if (const CNeedleCalibration* needle = SelectedNeedle()) {
            width = needle->getNeedleWidth();
            holeStart = needle->getHoleStartDist();
            holeEnd = needle->getHoleEndDist();
        }
    }
    // The width in millimetres becomes half a width in pixels: 1 mm at 100 microns per pixel gives
    // 5, doubled to 10 on a convex probe.
    const double halfWidth = width * 1000 / m_microns.y * 0.5 * (IsConvex() ? 2 : 1);
    // A needle tilted out of the plane looks shorter in the image, so lengths along it are scaled
    // by the cosine. A point 10 mm behind the tip at 60 degrees and 100 microns per pixel lies 50
    // pixels back.
    const double cosOut = std::cos(m_params.AngleOutPlane);
    if (!std::isfinite(cosOut))
        return;
    // Gives the point a number of millimetres behind the tip along the needle, moved sideways by a
    // number of pixels.
    auto behind = [&](double mm, double side) {
        const double pixels = mm * 1000 * cosOut / m_microns.x;
        return CPoint(static_cast<int>(std::lround(tip.x + ux * pixels + nx * side)),
                      static_cast<int>(std::lround(tip.y + uy * pixels + ny * side)));
    };
    const bool tipInside = m_clientRect.PtInRect(tip) != 0;
    if (m_drawNeedle && tipInside) {
        CPen pen(PS_DOT, 1, gpsInk(offView ? kGpsOffView : kGpsOutline, mask));
        CPen* old = dc->SelectObject(&pen);
        for (double side : {-halfWidth, halfWidth}) {
            // The outline narrows to the tip over the first 0.9 mm and from there runs parallel to
            // the axis up to the zone's edge.
            const CPoint shoulder = behind(0.9, side);
            gpsLine(dc, tip, shoulder);
            gpsLine(dc, shoulder, CPoint(static_cast<int>(std::lround(from.x + nx * side)),
                                      static_cast<int>(std::lround(from.y + ny * side))));
        }
        dc->SelectObject(old);
    }
    // A needle without both hole distances gets no hole. The hole does not depend on m_drawNeedle
    // or on the tip being inside the zone.
    if (holeStart > 0 && holeEnd > 0) {
        CPen pen(PS_DOT, 1, gpsInk(offView ? kGpsOffView : kGpsHole, mask));
        CPen* old = dc->SelectObject(&pen);
        // The hole stays 2 pixels inside the outline on each side; on a needle too thin for that
        // it shrinks to a line instead of turning inside out.
        const double side = std::max(0.0, halfWidth - 2);
        const CPoint corners[4] = {behind(holeStart, -side), behind(holeEnd, -side), behind(holeEnd, side),
                                   behind(holeStart, side)};
        for (int i = 0; i < 4; ++i)
            gpsLine(dc, corners[i], corners[(i + 1) % 4]);
        dc->SelectObject(old);
    }
}

void CZoneGPS::DrawSideBars(CDC* dc, bool mask)
{
    const int lefts[2] = {m_clientRect.left + 100, m_clientRect.right - 120};
    for (int i = 0; i < 2; ++i) {
        const CRect bar(lefts[i], m_clientRect.top + 70, lefts[i] + 20, m_clientRect.top + 150);
        const double d = std::fabs(m_planeDistances[i]);
        // The colour follows the absolute distance, limits included: 1.0 is near, -1.5 middle and
        // 2.1 far. The left bar shows the first plane distance, the right bar the second.
        const COLORREF colour = d <= 1 ? kGpsBarNear : d <= 2 ? kGpsBarMiddle : kGpsBarFar;
        CRect inside = bar;
        inside.DeflateRect(4, 4);
        dc->FillSolidRect(inside, gpsInk(colour, mask));
        gpsFrame(dc, bar, gpsInk(RGB(60, 60, 60), mask));
    }
}

void CZoneGPS::DrawQualityMeter(CDC* dc, bool mask)
{
    const CRect& a = m_drawArea;
    const CRect outer(a.right - 25, a.bottom - 121, a.right, a.bottom - 61);
    gpsFrame(dc, outer, gpsInk(RGB(60, 60, 60), mask));
    // The frame is 60 pixels high, so each of the five bars gets (60 - 12) / 5 = 9 pixels, stacked
    // from the bottom with gaps of 2.
    const int h = (outer.Height() - 12) / 5;
    if (m_classes.combined == 0) {
        CFont* old = dc->SelectObject(&m_font9);
        dc->SetTextColor(gpsInk(kGpsNeutral, mask));
        dc->SetBkMode(TRANSPARENT);
        CRect text(a.right - 300, a.bottom - 50, a.right, a.bottom);
        dc->DrawText(GetStr("tovixgps.sensorunplugged").str(), &text, DT_RIGHT);
        dc->SelectObject(old);
    }
    for (int i = 1; i <= 5; ++i) {
        const CRect bar(outer.left + 3, outer.bottom - 2 * i - i * h - 1, outer.right - 3,
                        outer.bottom - 2 * i - (i - 1) * h - 1);
        // The class sets both the number of filled bars and their one colour: class 3 fills the
        // lower three in the third colour. The minimum keeps the index inside the table for a
        // class above 5.
        if (m_classes.combined > 0 && i <= m_classes.combined)
            dc->FillSolidRect(bar, gpsInk(kGpsClassColours[std::min(m_classes.combined, 5) - 1], mask));
        gpsFrame(dc, bar, gpsInk(RGB(30, 30, 30), mask));
    }
}

void CZoneGPS::DrawProbeHead(CDC* dc, bool mask)
{
    const CRect& a = m_drawArea;
    // The picture is left out of the mask, as gpsInk cannot turn it black.
    if (m_drawProbeImage && !mask) {
        Gdiplus::Bitmap* image =
            gpsPicture(IsLinear() ? L"misc/gps_probehead_linear.png" : L"misc/gps_probehead_convex.png");
        const int w = static_cast<int>(image->GetWidth());
        const int h = static_cast<int>(image->GetHeight());
        Gdiplus::Graphics(dc).DrawImage(image, a.right - 10 - w, a.bottom - 45 - h);
    }
    const CRect box(a.right - 150, a.bottom - 80, a.right - 30,
                    a.bottom - 80 + static_cast<int>(120 * 0.2159090909090909));
    if (m_classes.needle >= 1 && m_bNeedleTrackOn)
        DrawSideView(dc, mask, box);
    else
        gpsFrame(dc, box, gpsInk(RGB(240, 240, 240), mask));
    const int mid = (box.top + box.bottom) / 2;
    dc->FillSolidRect(CRect(box.left, mid - 2, box.left + 4, mid + 2), gpsInk(RGB(240, 240, 240), mask));
    DrawOrganRegPointsOnProbe(dc, mask, box);
}

void CZoneGPS::DrawSideView(CDC* dc, bool mask, const CRect& box)
{
    COLORREF outer = RGB(240, 240, 240);
    COLORREF inner = RGB(120, 120, 120);
    const bool linear = IsLinear();
    CRect clip = box;
    // The needle may show up to 40 pixels above and below the box, so that one still approaching
    // the plane can be seen.
    clip.InflateRect(0, 40);
    if (IsNeedleInPlane()) {
        double centred = 1.5;
        double yellow = 2.5;
        {
            CriticalSectionLock lock(m_csNeedles);
            if (const CNeedleCalibration* needle = SelectedNeedle()) {
                centred = needle->getInPlaneCenteredTolerance();
                yellow = needle->getInPlaneYellowTolerance();
            }
        }
        // Convex probes get wider limits: the default 1.5 and 2.5 become 2.25 and 3.75.
        if (!linear) {
            centred *= 1.5;
            yellow *= 1.5;
        }
        // The mean of the two signed distances tells the side. On a linear probe with the default
        // limits, 1.8 and 2.2 give 2.0, so the box turns yellow with an up arrow; at 3.0 the arrow
        // stays but the box is grey, and at 1.0 it is green without an arrow.
        const double j = (m_planeDistances[0] + m_planeDistances[1]) / 2;
        const wchar_t* arrow = nullptr;
        bool arrowBelow = false;
        if (j < -centred) {
            if (j > -yellow) {
                outer = RGB(240, 240, 0);
                inner = RGB(120, 120, 0);
            }
            arrow = L"misc/tovixgps_down_arrow.png";
        } else if (j > centred) {
            if (j < yellow) {
                outer = RGB(240, 240, 0);
                inner = RGB(120, 120, 0);
            }
            arrow = L"misc/tovixgps_up_arrow.png";
            arrowBelow = true;
        } else {
            outer = RGB(0, 240, 0);
            inner = RGB(0, 120, 0);
        }
        if (arrow && m_drawArrows && !mask) {
            Gdiplus::Bitmap* image = gpsPicture(arrow);
            const int w = static_cast<int>(image->GetWidth());
            const int h = static_cast<int>(image->GetHeight());
            const int x = (box.left + box.right - w) / 2;
            // The up arrow sits below the box and the down arrow above it, so both point towards
            // the box.
            Gdiplus::Graphics(dc).DrawImage(image, x, arrowBelow ? box.bottom : box.top - h);
        }
    } else {
        CFont* old = dc->SelectObject(&m_font8);
        dc->SetTextColor(gpsInk(kGpsNeutral, mask));
        dc->SetBkMode(TRANSPARENT);
        CRect text = clip;
        // A negative distance is shown as 0.0mm.
        dc->DrawText(platform::wformat(L"%.1fmm", std::max(0.0, m_params.Distance)), &text,
                     DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
        dc->SelectObject(old);
    }
    gpsFrame(dc, box, gpsInk(outer, mask));
    CRect innerBox = box;
    innerBox.DeflateRect(1, 1);
    gpsFrame(dc, innerBox, gpsInk(inner, mask));

    // The needle projected into the box.
    if (m_microns.y == 0 || m_clientRect.Width() == 0 || !std::isfinite(m_params.projectedDistance) ||
        !std::isfinite(m_params.surfaceAngle))
        return;
    const double lateral = static_cast<double>(box.Width()) / m_clientRect.Width();
    const double compress = linear ? 1.0 : 1.5;
    const int mid = (box.top + box.bottom) / 2;
    double offset = m_params.projectedDistance;
    // With a folded sign only the size of the offset is used, and the side comes from where the
    // tip was drawn last. If that was above the middle, an offset of 3 becomes -3 and the tip
    // stays above. This is why m_tipSideY must be updated on each drawing.
    if (m_bOffsetSignFolded) {
        offset = m_tipSideY < mid ? -std::fabs(offset) : std::fabs(offset);
    }
    // The offset goes from millimetres to zone pixels and then to box pixels. In a 120 pixel box
    // for a 1200 pixel zone, 5 mm at 100 microns per pixel are 50 zone pixels, so 5 in the box, or
    // 3.3 before truncation of the sum on a convex probe.
    const CPoint tip(static_cast<int>(box.left + (Flip(m_tipPt).x - m_clientRect.left) * lateral),
                     static_cast<int>(mid + offset * 1000 / m_microns.y * lateral / compress));
    m_tipSideY = tip.y;
    const double reach = box.Width() + box.Height();
    CPoint a(static_cast<int>(tip.x - std::cos(m_params.surfaceAngle) * reach),
             static_cast<int>(tip.y + std::sin(m_params.surfaceAngle) * reach / compress));
    CPoint b = tip;
    if (GpsNeedleGeometry::ClipSegment(a, b, clip)) {
        CPen pen(PS_DOT, 1, gpsInk(kGpsNeedleInView, mask));
        CPen* old = dc->SelectObject(&pen);
        gpsLine(dc, a, b);
        dc->SelectObject(old);
    }
    // A needle almost parallel to the plane has no usable crossing, and the division by the sine
    // would blow up.
    if (!IsNeedleInPlane() && std::fabs(std::sin(m_params.surfaceAngle)) > 1e-9) {
        // Where the needle crosses the image plane.
        const double t = (tip.y - mid) / (std::sin(m_params.surfaceAngle) / compress);
        const CPoint cross(static_cast<int>(tip.x + std::cos(m_params.surfaceAngle) * t), mid);
        CPen pen(PS_SOLID, 1, gpsInk(kGpsOffView, mask));
        CPen* old = dc->SelectObject(&pen);
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                gpsLine(dc, CPoint(cross.x + 2 * sx, cross.y + 2 * sy), CPoint(cross.x + 4 * sx, cross.y + 4 * sy));
        dc->SelectObject(old);
    }
}

void CZoneGPS::DrawStatusText(CDC* dc, bool mask)
{
    const CRect& a = m_drawArea;
    CFont* font = &m_font9;
    CRect rect(a.right - 300, a.bottom - 50, a.right, a.bottom);
    UINT format = DT_RIGHT;
    // The order is the priority: a running calibration hides the start-up message, which in turn
    // hides the debug values. When none applies, the text stays empty as DrawOverlay left it.
    if (m_bProbeCalibrating) {
        m_statusText = GpsStatusTexts::ProbeCalibration(m_calibSamples, m_calibClick[0], m_calibClick[1], m_sensorPos);
    } else if (m_bNeedleCalibrating) {
        m_statusText = GpsStatusTexts::NeedleCalibration(m_needleCaliMethod, m_needleCaliPhase, m_calibSamples,
                                                         m_sensorPos);
    } else if (m_bTrackerInit) {
        m_statusText = GetStr("tovixgps.init").str();
        font = &m_font14;
        rect = a;
        format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    } else if (m_debugInfo) {
        m_statusText = GpsStatusTexts::Debug(m_params);
        // The tracker can be null here, because this method also runs when the tracked parts were
        // skipped; both flags then read as false.
        kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
        const bool sti = tracker && tracker->GetSTIProbeFlag();
        const bool eeprom = tracker && tracker->GetNewProbeFlag();
        CFont* old = dc->SelectObject(font);
        dc->SetTextColor(gpsInk(kGpsNeutral, mask));
        dc->SetBkMode(TRANSPARENT);
        CRect block(a.left, a.bottom - 200, a.left + 300, a.bottom);
        dc->DrawText(m_statusText, &block, DT_BOTTOM);
        CRect header = block;
        dc->DrawText(sti ? L"STI Convex Header Recognized." : L"STI Convex Header Not there.", &header, DT_LEFT);
        CRect second(a.left, a.bottom - 250, a.left + 300, a.bottom);
        dc->DrawText(eeprom ? L"EEPROM Header Recognized." : L"EEPROM Header Not Recognized.", &second, DT_LEFT);
        dc->SelectObject(old);
        // The debug block has placed its own texts at the left, so the shared output at the end
        // must not draw them again.
        return;
    } else {
        return;
    }
    CFont* old = dc->SelectObject(font);
    dc->SetTextColor(gpsInk(kGpsNeutral, mask));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(m_statusText, &rect, format);
    dc->SelectObject(old);
}

void CZoneGPS::ShowHints()
{
    kvz::gps::Dll* tracker = kvz::gps::Dll::_gpsdll;
    if (m_bOrganRegistering || !tracker || !tracker->IsTracking() || !m_showHints)
        return;
    // Earlier hints go first, so one that no longer applies disappears even if no new one follows.
    CZoneNotification::ClearNotification();
    std::vector<Gdiplus::Image*> pictures;
    if (m_classes.needle > 0) {
        std::wstring text;
        // Poor needle quality comes before the advice on the plane, which is given only from class
        // 2 on.
        if (m_classes.needle == 1) {
            text = GetStr("zone.gpswarning.msg.performancebox.title").str() + L"\n" +
                   GetStr("zone.gpswarning.msg.performancebox.msg1").str();
        } else if (IsNeedleInPlane()) {
            pictures.push_back(gpsPicture(L"misc/gps_inplane_msg.png"));
            text = GetStr("zone.gpswarning.msg.inplane.title").str() + L"\n" +
                   GetStr("zone.gpswarning.msg.inplane.msg1").str() + L"\n" +
                   GetStr("zone.gpswarning.msg.inplane.msg2").str();
        } else {
            text = GetStr("zone.gpswarning.msg.outplane.title").str() + L"\n" +
                   GetStr("zone.gpswarning.msg.outplane.msg1").str() + L"\n" +
                   GetStr("zone.gpswarning.msg.outplane.msg2").str();
        }
        CZoneNotification::ShowNotification(1, CString(text), pictures);
    }
    // This check is separate from the needle hints, so a low combined class can add its warning to
    // one of them. It needs at least one fiducial port.
    if (m_classes.combined < 3 && !m_fiducialPorts.empty())
        CZoneNotification::ShowNotification(2,
                                            CString(GetStr("zone.gpswarning.title").str() + L"\n" +
                                                    GetStr("zone.gpswarning.msg.fiducial.qualitylow").str()),
                                            pictures);
}

void CZoneGPS::ShowStartHint()
{
    const bool linear = IsLinear();
    CZoneNotification::ShowNotification(
        2, CString(GetStr("zone.gpswarning.start.msg").str()),
        {gpsPicture(linear ? L"misc/needle_linear.png" : L"misc/needle_convex.png"),
         gpsPicture(linear ? L"misc/probe_linear.png" : L"misc/probe_convex.png")});
    // The flag marks the other hints as held back until OnHintTimer clears it after ten seconds.
    m_bHintsHeld = true;
    if (GetSafeHwnd())
        SetTimer(kHintTimer, kHintMilliseconds);
}

void CZoneGPS::OnHintTimer()
{
    m_bHintsHeld = false;
    // A window timer keeps firing until it is killed; without this the hints would be cleared and
    // shown again every ten seconds.
    KillTimer(kHintTimer);
    ShowHints();
}
