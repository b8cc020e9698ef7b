/*
 * Draws the box outline, the optional cut line and a status text, in colour for the display and in
 * black on white for the mask, both through DrawRoi. The cut line is worked out in client pixels
 * with the small line helpers in roi_draw, which intersect, rotate and step along straight lines.
 * Drawing is not free of side effects: it stores the cut line's ends and the message for the
 * getters, and for the 3-D kind it writes the raw offsets variable. The outline relies on
 * m_roiLines having been refreshed whenever m_roi changed.
 */
#include "Zones/CZoneROI.h"

#include "Presets/CSystemVariableCollection.h"
#include "commonui/CImgGeometry.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "platform/CThreeDBase.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "sysutil/KvzProbe.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace roi_draw {

// Doubles carry intersections and rotations without loss; rounding to whole pixels is left to
// nearest.
struct PointD {
    double x;
    double y;
};

// A line through two points; vertical when both have the same x.
struct LineD {
    PointD a;
    PointD b;
    bool vertical() const { return a.x == b.x; }
    // Divides by the difference in x, so a vertical line must be ruled out first, as meet, alongX
    // and alongY do.
    double slope() const { return (b.y - a.y) / (b.x - a.x); }
    double yAt(double x) const { return a.y + slope() * (x - a.x); }
};

PointD toD(const UPoint& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

// Where the line meets the edge; a vertical edge is met at its x.
std::optional<PointD> meet(const LineD& line, const LineD& edge)
{
    // Both lines count as endless, so the result may lie beyond the points that define them and
    // callers must check the range themselves. Parallel lines give no point.
    if (edge.vertical()) {
        if (line.vertical())
            return std::nullopt;
        return PointD{edge.a.x, line.yAt(edge.a.x)};
    }
    if (line.vertical())
        return PointD{line.a.x, edge.yAt(line.a.x)};
    const double m1 = line.slope();
    const double m2 = edge.slope();
    if (m1 == m2)
        return std::nullopt;
    // Sets the two line equations equal and solves for x. A line through (0, 0) with slope 1 and
    // an edge through (0, 10) with slope -1 give 10 / 2 = 5, so they meet at (5, 5).
    const double x = (edge.a.y - m2 * edge.a.x - line.a.y + m1 * line.a.x) / (m1 - m2);
    return PointD{x, line.yAt(x)};
}

// Turns the second point about the first, keeping their distance. As y grows downward, a positive
// angle looks clockwise: (10, 0) turned 90 degrees about (0, 0) lands at (0, 10).
PointD rotate(const PointD& from, const PointD& to, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return {from.x + std::cos(a) * dx - std::sin(a) * dy, from.y + std::sin(a) * dx + std::cos(a) * dy};
}

double distance(const PointD& p, const PointD& q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

CPoint nearest(const PointD& p)
{
    return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

void stroke(CDC* dc, const PointD& from, const PointD& to)
{
    const CPoint a = nearest(from);
    const CPoint b = nearest(to);
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
}

// The point of the line 10 pixels further along x (or y) from p.
PointD alongX(const LineD& line, const PointD& p, double dx)
{
    // No step along x is possible on a vertical line, so the point stays put; alongY does the same
    // for a level line.
    if (line.vertical())
        return {p.x, p.y};
    return {p.x + dx, p.y + line.slope() * dx};
}

PointD alongY(const LineD& line, const PointD& p, double dy)
{
    if (line.vertical())
        return {p.x, p.y + dy};
    const double m = line.slope();
    if (m == 0.0)
        return p;
    // On a slope of 2, going 10 pixels down moves 5 pixels across.
    return {p.x + dy / m, p.y + dy};
}

} // namespace roi_draw

bool CZoneROI::IsResizing() const
{
    // The mouse knows only handles 0 and 1, while direct input has a handle for each corner, so
    // there any handle but 0 resizes.
    return MouseCapture::GetInput() == eInputMouse ? m_handle == 1 : m_handle != 0;
}

// Requires a probe, which DrawRoi checks before calling. The work runs in order: find the uncut
// line, tilt it, round its ends, publish the offsets, then draw.
void CZoneROI::DrawCutLine(CDC* dc, COLORREF colour)
{
    using namespace roi_draw;
    auto at = [&](int x, int y) { return toD(PixelOf(x, y, m_bSamplingFreq, m_bDeviationAngle, m_flip)); };
    const int midX = (m_roi.left + m_roi.right) / 2;
    const PointD tl = at(m_roi.left, m_roi.top);
    const PointD tr = at(m_roi.right, m_roi.top);
    const PointD bl = at(m_roi.left, m_roi.bottom);
    const PointD br = at(m_roi.right, m_roi.bottom);
    const PointD tm = at(midX, m_roi.top);
    const PointD bm = at(midX, m_roi.bottom);
    const LineD leftEdge{tl, bl};
    const LineD rightEdge{tr, br};

    // Parallel to the top edge, 20 pixels below its middle.
    const PointD through{tm.x, tm.y + 20};
    // Adding the top edge's own direction keeps the line parallel to it even when the edge slants.
    // With corners at (100, 50) and (300, 50) it is level at y 70.
    const LineD reference{through, {through.x + (tr.x - tl.x), through.y + (tr.y - tl.y)}};
    PointD left = meet(reference, leftEdge).value_or(through);
    PointD right = meet(reference, rightEdge).value_or(through);
    // Either sign lowers one end and leaves the other as pivot: positive lowers the right end,
    // negative the left. From (100, 70), 30 degrees reaches a right edge at x 300 at about y 185;
    // if that side ends at 150, the cut stops at its bottom corner.
    if (m_cutAngle > 0) {
        const LineD turned{left, rotate(left, right, m_cutAngle)};
        const std::optional<PointD> end = meet(turned, rightEdge);
        right = (!end || end->y >= br.y) ? br : *end;
    } else if (m_cutAngle < 0) {
        const LineD turned{right, rotate(right, left, m_cutAngle)};
        const std::optional<PointD> end = meet(turned, leftEdge);
        left = (!end || end->y >= bl.y) ? bl : *end;
    }
    m_cutLeft = nearest(left);
    m_cutRight = nearest(right);
    // The rounded ends are used from here on, so the offsets and the drawn line agree with what
    // the getters return.
    const PointD l = toD(UPoint(m_cutLeft.x, m_cutLeft.y));
    const PointD r = toD(UPoint(m_cutRight.x, m_cutRight.y));

    const double height = m_roi.bottom - m_roi.top;
    const double leftSide = distance(tl, bl);
    const double rightSide = distance(tr, br);
    // Converts a pixel distance along the side into samples by proportion: 20 pixels down a 200
    // pixel side of a box 400 samples high gives 40. A side of no length gives 0 and avoids the
    // division.
    m_rawOffsets[0] = leftSide > 0.0 ? static_cast<int>(std::lround(height * distance(l, tl) / leftSide)) : 0;
    m_rawOffsets[1] = rightSide > 0.0 ? static_cast<int>(std::lround(height * distance(r, tr) / rightSide)) : 0;
    SetCRectVariable("ROI Raw Offsets", CRect(m_rawOffsets[0], 0, m_rawOffsets[1], 0));

    CPen dotted(PS_DOT, 1, colour);
    CPen* previous = dc->SelectObject(&dotted);
    const LineD cut{l, r};
    // Runs 15 pixels in x past each end so the line stands out beyond the box.
    stroke(dc, alongX(cut, l, -15), alongX(cut, r, 15));
    if (!m_probe->isConvexArray()) {
        // The old pen goes back before this early return, since the local pen is destroyed on
        // leaving.
        dc->SelectObject(previous);
        return;
    }
    CPen solid(PS_SOLID, 1, colour);
    dc->SelectObject(&solid);
    // The inner box: a bottom line parallel to the bottom edge through its
    // middle, top corners on the reference line straight across from it.
    const LineD bottom{bm, {bm.x + (br.x - bl.x), bm.y + (br.y - bl.y)}};
    const PointD ibl = leftEdge.vertical() ? PointD{bl.x, bottom.vertical() ? bm.y : bottom.yAt(bl.x)}
                                           : meet(bottom, leftEdge).value_or(bl);
    const PointD ibr = rightEdge.vertical() ? PointD{br.x, bottom.vertical() ? bm.y : bottom.yAt(br.x)}
                                            : meet(bottom, rightEdge).value_or(br);
    auto foot = [&](const PointD& p) {
        if (tr.y == tl.y || reference.vertical())
            return PointD{p.x, reference.yAt(p.x)};
        const double m = reference.slope();
        // The slope of a perpendicular is -1 / m, so a reference slope of 0.5 gives -2. A level
        // top edge has returned earlier, which keeps m from being zero.
        const LineD perpendicular{p, {p.x + 1.0, p.y - 1.0 / m}};
        return meet(perpendicular, reference).value_or(p);
    };
    const PointD itl = foot(ibl);
    const PointD itr = foot(ibr);
    const LineD innerLeft{itl, ibl};
    const LineD innerRight{itr, ibr};
    // Upright sides get plain horizontal and vertical corner ticks; slanted ones get ticks that
    // follow the edges. The signs make every tick point into the inner box.
    if (leftEdge.vertical() || rightEdge.vertical()) {
        stroke(dc, itl, {itl.x, itl.y + 10});
        stroke(dc, itl, {itl.x + 10, itl.y});
        stroke(dc, itr, {itr.x, itr.y + 10});
        stroke(dc, itr, {itr.x - 10, itr.y});
        stroke(dc, ibl, {ibl.x, ibl.y - 10});
        stroke(dc, ibl, {ibl.x + 10, ibl.y});
        stroke(dc, ibr, {ibr.x, ibr.y - 10});
        stroke(dc, ibr, {ibr.x - 10, ibr.y});
    } else {
        stroke(dc, alongX(reference, itl, 10), itl);
        stroke(dc, itl, alongY(innerLeft, itl, 10));
        stroke(dc, alongX(reference, itr, -10), itr);
        stroke(dc, itr, alongY(innerRight, itr, 10));
        stroke(dc, alongX(bottom, ibl, 10), ibl);
        stroke(dc, ibl, alongY(innerLeft, ibl, -10));
        stroke(dc, alongX(bottom, ibr, -10), ibr);
        stroke(dc, ibr, alongY(innerRight, ibr, -10));
    }
    dc->SelectObject(previous);
}

void CZoneROI::DrawMessage(CDC* dc, COLORREF colour)
{
    // Cleared on every draw so that GetMessageText does not return a text that no longer applies.
    // An active viewer takes precedence over the placement mode.
    m_message.clear();
    if (m_3D && m_3D->IsViewerActive())
        m_message = GetStr("zones.focus.3dacquisitionmsg").str();
    else if (m_systemvariables && m_systemvariables->IsUserMode3DROIPlacement())
        m_message = GetStr("zones.focus.3dacquisitionstartmsg").str();
    if (m_message.empty())
        return;
    CFont font;
    font.CreatePointFont(90, L"Arial");
    CFont* previous = dc->SelectObject(&font);
    const COLORREF previousColour = dc->SetTextColor(colour);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    CRect area = m_clientRect;
    dc->DrawText(m_message, &area, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    dc->SetBkMode(previousMode);
    dc->SetTextColor(previousColour);
    dc->SelectObject(previous);
}

void CZoneROI::DrawRoi(CDC* dc, bool mask)
{
    const COLORREF box = mask ? RGB(0, 0, 0) : RGB(200, 200, 0);
    const COLORREF green = mask ? RGB(0, 0, 0) : RGB(50, 250, 50);
    if (m_kind == kRoi3D) {
        if (m_probe && m_cutLineOn)
            DrawCutLine(dc, green);
        else
            SetCRectVariable("ROI Raw Offsets", CRect());
    }
    CPen pen(IsResizing() ? PS_DOT : PS_SOLID, 1, box);
    CPen* previous = dc->SelectObject(&pen);
    const CRect& l = m_roiLines;
    const int w = m_clientRect.Width();
    const int h = m_clientRect.Height();
    for (const int sample : {l.top, l.bottom})
        CImgGeometry::DrawHorizontalUSLine(dc, sample, l.left + 1, l.right, m_origin, m_microns, m_bSamplingFreq,
                                           m_bDeviationAngle, m_probeExtensionAngle, m_probe, m_soundVelocity, 0,
                                           w, h, m_flip, m_bLineDensity);
    for (const int line : {l.left + 1, l.right})
        CImgGeometry::DrawVerticalUSLine(dc, line, l.top, l.bottom, m_origin, m_microns, m_bSamplingFreq,
                                         m_bDeviationAngle, m_probeExtensionAngle, m_probe, m_soundVelocity, 0, w,
                                         h, m_flip, m_bLineDensity);
    dc->SelectObject(previous);
    DrawMessage(dc, mask ? RGB(0, 0, 0) : RGB(0, 255, 255));
}

void CZoneROI::Draw(CDC* dc)
{
    DrawRoi(dc, false);
}

void CZoneROI::DrawMask(CDC* dc)
{
    // The mask starts white, and DrawRoi then paints the same shapes in black, so any change to
    // the drawing reaches both pictures.
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawRoi(dc, true);
}
