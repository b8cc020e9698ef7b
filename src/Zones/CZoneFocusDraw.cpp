/*
 * Paints the focus overlay in two passes through one set of routines: in colour for the screen,
 * and in black on white for the mask. Draw and DrawMask both go through DrawItems, which picks the
 * marks from the zone's state and hands the mask flag down, so both passes place their marks
 * alike. Positions start as samples, scan lines or microns and become client pixels through the
 * present origin, scale, steering angle and flip. The colour pass also records the depth markers,
 * the notice text and the places of the two bitmaps for the getters.
 */
#include "Zones/CZoneFocus.h"

#include "Zones/ZoneFigure.h"

#include "commonui/CImgGeometry.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF kFocusMarkerFill = RGB(96, 164, 143);
// Each channel lies 20 above the fill's, so a new fill colour needs a new edge colour to keep the
// same contrast.
constexpr COLORREF kFocusMarkerEdge = RGB(116, 184, 163);
constexpr COLORREF kSectorLineColour = RGB(100, 100, 0);

COLORREF focusInk(COLORREF colour, bool mask)
{
    return mask ? RGB(0, 0, 0) : colour;
}

// A dot of the given size centred on the point, drawn with the selected pen.
void focusDot(CDC* dc, int x, int y, int size)
{
    // The box is exactly size pixels wide for odd sizes too: size 4 spans x-2 to x+2, size 1 spans
    // x to x+1. The selected pen's width comes on top of that.
    const int half = size / 2;
    dc->Ellipse(CRect(x - half, y - half, x - half + size, y - half + size));
}

// A closed figure filled in one colour and outlined edge by edge in two.
void focusFigure(CDC* dc, const std::vector<POINT>& corners, bool mask)
{
    DrawZoneFigure(dc, corners, focusInk(kFocusMarkerFill, mask), focusInk(kFocusMarkerFill, mask),
                   focusInk(kFocusMarkerEdge, mask));
}

// A mark placed beside the image moves into the zone, to the edge of the
// half it lies in.
int focusKeepInside(int position, int low, int high, int half)
{
    // With a 40 pixel mark in an 800 pixel zone the range is 0 to 760: -20 lies in the left half
    // and becomes 0, 790 becomes 760, and 300 stays as it is.
    if (position >= low && position <= high)
        return position;
    return position < half ? low : high;
}

} // namespace

void CZoneFocus::Draw(CDC* dc)
{
    DrawItems(dc, false);
}

void CZoneFocus::DrawMask(CDC* dc)
{
    // White marks the untouched area; the items then go on top in black.
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawItems(dc, true);
}

void CZoneFocus::DrawItems(CDC* dc, bool mask)
{
    // The record is reset ahead of the early returns, so a zone that draws nothing reports no
    // markers and positions of -1. The mask pass leaves the record of the last colour pass alone.
    if (!mask) {
        m_depthMarkers.clear();
        m_noticeText.clear();
        m_scanIndicatorPos = CPoint(-1, -1);
        m_brilvoPos = CPoint(-1, -1);
    }
    if (!m_activeSinceModeChange)
        return;
    constexpr int panoramic = 5;
    if (CurrentMode() == panoramic && GetIntVariable("Pano View", -1, -1, nullptr, nullptr) != 0)
        return;
    dc->SetTextColor(focusInk(RGB(255, 255, 255), mask));
    CFont* previousFont = dc->SelectObject(&m_font);
    if (m_drawDepthScale) {
        DrawDistanceMarkers(dc, mask);
        DrawFocusMarkers(dc, mask);
        // DrawHorizontalMarkers reads m_probe without a test of its own, so the check has to stay
        // here.
        if (m_probe && m_sectorSize == 100 && m_imageDepth <= 20000)
            DrawHorizontalMarkers(dc, mask);
    }
    DrawScanIndicator(dc, mask);
    if (m_drawVerticalLine && m_verticalLineAvailable)
        DrawCentralLine(dc, mask);
    if (m_brilvoSide >= 0 && m_compBrilvo)
        DrawBrilvo(dc, mask);
    DrawNotice(dc, mask);
    if (m_sectorSize < 100 && IsPhasedArray() && m_showSectorLines)
        DrawSectorLines(dc, mask);
    dc->SelectObject(previousFont);
}

void CZoneFocus::DrawDistanceMarkers(CDC* dc, bool mask)
{
    int low = 0;
    int high = 0;
    DepthRange(low, high);
    // The visible depth in microns decides how dense the scale is: the zone's height or the depth
    // range, whichever is smaller.
    const int extent = std::min(m_clientRect.Height() * m_microns.y, high - low);
    // At an extent of 60000 the marks stand 5000 apart and the period is 10000, so every second
    // dot is a large one. At 150000 they stand 10000 apart with a large dot every 50000.
    const int step = extent >= 100000 ? 10000 : (extent <= 20000 ? 1000 : 5000);
    const int period = extent < 100000 ? 10000 : 50000;
    const int major = period == 50000 ? 4 : 2;
    const bool right = m_markerSide != 0;
    const int x = right ? m_clientRect.Width() - 3 : 3;
    const int centre = (m_bImageRect.left + m_bImageRect.right) / 2;
    CPen pen(PS_SOLID, 3, focusInk(m_distanceMarkerColor, mask));
    CPen* previousPen = dc->SelectObject(&pen);
    CFont labelFont;
    labelFont.CreatePointFont(80, L"Arial");
    CFont* previousFont = dc->SelectObject(&labelFont);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(focusInk(m_distanceMarkerColor, mask));
    // Rounds down to a whole step so the marks fall on round depths: a low of 7000 with a step of
    // 5000 starts at 5000.
    const int first = low / step * step;
    // Counted in 64 bits: a depth near the end of the int range must not wrap.
    const long long count = high < first ? 0 : (static_cast<long long>(high) - first) / step + 1;
    // Depth of the last mark in the loop. With no marks it comes out one step above the first, but
    // then the loop never reads it.
    const int deepest = static_cast<int>(first + (count - 1) * step);
    bool unitShown = false;
    for (long long i = 0; i < count; ++i) {
        const int depth = static_cast<int>(first + i * step);
        const UPoint pixel = CImgGeometry::GetPixelDistanceCoordinates(
            centre, 0, depth, m_origin, m_microns, m_bSamplingFreq, m_bDeviationAngle, m_probeExtensionAngle,
            m_probe, m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(), m_clientRect.Height(), m_flip);
        const int y = pixel.y;
        std::wstring label;
        // Zoomed images get a figure at each mark except depth 0; otherwise m_drawDepth labels the
        // deepest mark alone. A depth of 35000 microns reads "3.5".
        if ((m_userZoom > 100 && depth != 0) || (m_drawDepth && depth == deepest)) {
            label = platform::wformat(L"%.1f", depth / 10000.0);
            // The unit goes once, on the first label below the zone's top edge, since one further
            // up would be cut off or out of sight.
            if (!unitShown && y > m_clientRect.top) {
                label += L" cm";
                unitShown = true;
            }
            const CRect box = right ? CRect(0, y - 10, x, y + 10) : CRect(x, y - 10, m_clientRect.Width(), y + 10);
            dc->DrawText(label, box, (right ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_VCENTER);
        } else {
            focusDot(dc, x, y, depth % period == 0 ? major : 1);
        }
        if (!mask)
            m_depthMarkers.push_back(DepthMarker{depth, CPoint(x, y), label});
    }
    dc->SelectObject(previousFont);
    dc->SelectObject(previousPen);
}

void CZoneFocus::DrawFocusMarkers(CDC* dc, bool mask)
{
    if (m_focusCount == 0 || m_focusCountInB == 0)
        return;
    const bool zoomed = m_userZoom > 100;
    // Offsets from the marker edge of the zone: an arrowhead from 10 to 20 pixels in with its
    // notch at 13, or 25 to 35 with the notch at 28 when zoomed, which leaves room for the
    // figures.
    const int tip = zoomed ? 35 : 20;
    const int back = tip - 10;
    const int notch = tip - 7;
    const bool right = m_markerSide != 0;
    const int width = m_clientRect.Width();
    // Mirrors an offset for a right-hand scale, so 20 becomes 780 in an 800 pixel zone and the
    // arrow still points inward.
    auto side = [&](int x) { return right ? width - x : x; };
    const int centre = (m_bImageRect.left + m_bImageRect.right) / 2;
    // Two different pulse indices under accumulator 2 are shown as two triangles touching at their
    // tips instead of the arrowhead.
    const bool bowTie = m_accumulator == 2 && m_pulseIndexA != m_pulseIndexB;
    for (const int point : GetFocusDistances(m_focusCount, m_focusDepth, m_focusSpan)) {
        // The focal depth is in microns while PixelOf takes samples, hence the conversion first.
        // The height is taken on the image's centre line, where the distance markers are measured
        // too.
        const int sample = sysutil::MicronsToUSSamples(point, m_bSamplingFreq, m_soundVelocity);
        const int y = PixelOf(centre, sample, m_bSamplingFreq, m_bDeviationAngle, m_flip).y;
        if (bowTie) {
            const int x = side(tip);
            focusFigure(dc, {POINT{x, y}, POINT{x - 6, y - 4}, POINT{x - 6, y + 4}}, mask);
            focusFigure(dc, {POINT{x, y}, POINT{x + 6, y - 4}, POINT{x + 6, y + 4}}, mask);
        } else {
            focusFigure(dc,
                        {POINT{side(tip), y}, POINT{side(back), y - 4}, POINT{side(notch), y},
                         POINT{side(back), y + 4}},
                        mask);
        }
    }
}

void CZoneFocus::DrawHorizontalMarkers(CDC* dc, bool mask)
{
    // A zero horizontal scale would make the aperture below infinite and the loop endless.
    if (m_microns.x == 0 || m_microns.y == 0)
        return;
    const int topSample = m_bImageRect.top;
    const UPoint start = PixelOf(0, topSample, m_bSamplingFreq, m_bDeviationAngle, m_flip);
    const double spacing = 1000.0 / m_microns.y;
    // Width of the element row in pixels, counted between the outer element centres: 128 elements
    // at a pitch of 300 and 100 microns per pixel give 127 * 300 / 100 = 381.
    const double aperture = (m_probe->m_numberOfElements - 1) * static_cast<double>(m_probe->m_pitch) / m_microns.x;
    // A mirrored image starts at the right, so its dots run to the left.
    const int direction = (m_flip & 1) ? -1 : 1;
    CPen pen(PS_SOLID, 3, focusInk(m_distanceMarkerColor, mask));
    CPen* previous = dc->SelectObject(&pen);
    for (double offset = 0.0; offset <= aperture; offset += spacing)
        focusDot(dc, start.x + direction * sysutil::round(offset), start.y + 3, 1);
    dc->SelectObject(previous);
}

void CZoneFocus::DrawImageAt(CDC* dc, bool mask, const Gdiplus::Bitmap& image, CPoint at, bool mirror,
                             bool upsideDown)
{
    const int w = static_cast<int>(image.GetWidth());
    const int h = static_cast<int>(image.GetHeight());
    // The mask covers the bitmap's full rectangle, transparent pixels included.
    if (mask) {
        dc->FillSolidRect(CRect(at.x, at.y, at.x + w, at.y + h), RGB(0, 0, 0));
        return;
    }
    // The flips go into a temporary copy; the member bitmap keeps its orientation for the next
    // paint.
    const Gdiplus::Bitmap shown(image.image().mirrored(mirror, upsideDown));
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(&shown, at.x, at.y);
}

void CZoneFocus::DrawScanIndicator(CDC* dc, bool mask)
{
    if (!m_scanImage)
        return;
    const int w = static_cast<int>(m_scanImage->GetWidth());
    const int h = static_cast<int>(m_scanImage->GetHeight());
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    const bool mirrored = (m_flip & 1) != 0;
    const bool upsideDown = (m_flip & 2) != 0;
    int x = 0;
    int y = 0;
    // An enlarged image can push its own corner out of the zone, so the mark then takes the zone's
    // corner. Otherwise it stands 10 pixels beside the image and is pulled inside if there is no
    // room.
    if (m_hdZoomOn || m_userZoom > 100) {
        x = mirrored ? width - w : 0;
        y = upsideDown ? height - h : 0;
    } else {
        const UPoint anchor =
            PixelOf(m_bImageRect.left, m_bImageRect.top, m_bSamplingFreq, m_bDeviationAngle, m_flip);
        x = focusKeepInside(mirrored ? anchor.x + 10 : anchor.x - w - 10, 0, width - w, width / 2);
        y = focusKeepInside(upsideDown ? anchor.y - h : anchor.y, 0, height - h, height / 2);
    }
    DrawImageAt(dc, mask, *m_scanImage, CPoint(x, y), false, false);
    if (!mask)
        m_scanIndicatorPos = CPoint(x, y);
}

void CZoneFocus::DrawCentralLine(CDC* dc, bool mask)
{
    if (m_microns.x == 0 || m_microns.y == 0)
        return;
    const int middle = (m_bLinesRect.left + m_bLinesRect.right) / 2;
    const UPoint top =
        PixelOfLine(middle, m_bImageRect.top, m_bSamplingFreq, m_bDeviationAngle, m_bLineDensity, m_flip);
    int x = top.x;
    // Under an HD zoom offset the line is placed by the distance between the array's centre and
    // the image's centre. With 128 elements, an image from 40 to 80, a width of 800 and zoom 100,
    // the offset is 4 and x is 400 + 80 = 480. The width test prevents a division by zero.
    if (m_hdZoomOffset != 0 && m_bImageRect.Width() != 0) {
        const int offset = sysutil::round((ElementCount() - m_bImageRect.right - m_bImageRect.left) / 2.0);
        // An unset zoom of -1 counts as 0, which leaves the line in the middle of the zone.
        const int zoom = std::max(m_userZoom, 0);
        x = m_clientRect.Width() / 2 + m_clientRect.Width() * offset / m_bImageRect.Width() * zoom / 100;
    }
    const double spacing = static_cast<double>(m_verticalLineDotSpace) / m_microns.y;
    // A spacing of zero or less would keep the loop below from ever reaching the bottom.
    if (spacing <= 0.0)
        return;
    CPen pen(PS_SOLID, 3, focusInk(m_verticalLineColor, mask));
    CPen* previous = dc->SelectObject(&pen);
    for (double y = top.y; y < m_clientRect.bottom; y += spacing)
        focusDot(dc, x, sysutil::round(y), 2);
    dc->SelectObject(previous);
}

void CZoneFocus::DrawBrilvo(CDC* dc, bool mask)
{
    if (!m_brilvoImage)
        return;
    const int w = static_cast<int>(m_brilvoImage->GetWidth());
    const int h = static_cast<int>(m_brilvoImage->GetHeight());
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    const bool mirrored = (m_flip & 1) != 0;
    const bool upsideDown = (m_flip & 2) != 0;
    // Side 0 means right on an unmirrored image, and mirroring swaps the sides.
    const bool right = (m_brilvoSide == 0 && !mirrored) || (m_brilvoSide != 0 && mirrored);
    int x = 0;
    int y = 0;
    if (m_hdZoomOn || m_userZoom > 100) {
        x = right ? width - w : 0;
        y = upsideDown ? height - 2 * h : h;
    } else {
        // Bit 0 of the flip is forced to match the chosen side, so that the image's left edge maps
        // to the border next to the mark whatever the real mirroring is.
        const int anchorFlip = right ? (m_flip | 1) : (m_flip & ~1);
        const UPoint anchor =
            PixelOf(m_bImageRect.left, m_bImageRect.top, m_bSamplingFreq, m_bDeviationAngle, anchorFlip);
        x = focusKeepInside(right ? anchor.x + 10 : anchor.x - w - 10, w, width - w, width / 2);
        y = focusKeepInside(upsideDown ? anchor.y - h - 30 : anchor.y + 30, h, height - h, height / 2);
    }
    DrawImageAt(dc, mask, *m_brilvoImage, CPoint(x, y), right, upsideDown);
    if (!mask)
        m_brilvoPos = CPoint(x, y);
}

void CZoneFocus::DrawNotice(CDC* dc, bool mask)
{
    const bool research = utilsOrvena::IsResearchModeActive();
    std::wstring text = GetStr(research ? "zones.text.investigationuseonly" : "zones.text.betasoftware").str();
    if (utilsOrvena::CursorClippingDisabled)
        text += L"\n" + GetStr("zones.text.serviceRemoteCursorEnabled").str();
    CFont font;
    font.CreatePointFont(research ? 90 : 130, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    // COLORREF keeps blue in the high byte, so 0xFFFF00 is cyan, not yellow.
    dc->SetTextColor(focusInk(research ? COLORREF(0xFFFF00) : RGB(255, 0, 0), mask));
    dc->DrawText(text, m_clientRect, DT_WORDBREAK | DT_BOTTOM);
    // The font is a local, so it must leave the device context before it is destroyed.
    dc->SelectObject(previous);
    if (!mask)
        m_noticeText = text;
}

void CZoneFocus::DrawSectorLines(CDC* dc, bool mask)
{
    int topSample = m_bImageRect.top;
    int bottomSample = m_bImageRect.bottom;
    CPen pen(PS_DOT, 1, focusInk(kSectorLineColour, mask));
    CPen* previous = dc->SelectObject(&pen);
    // The edges are given in scan lines, not elements, which is why the line density goes along.
    for (const int line : {m_bLinesRect.left, m_bLinesRect.right})
        CImgGeometry::DrawVerticalUSLine(dc, line, topSample, bottomSample, m_origin, m_microns, m_bSamplingFreq,
                                         m_bDeviationAngle, m_probeExtensionAngle, m_probe, m_soundVelocity, 0,
                                         m_clientRect.Width(), m_clientRect.Height(), m_flip, m_bLineDensity);
    dc->SelectObject(previous);
}
