/*
 * Draws the line, the gate and its marks from the state held by the zone. Draw and DrawMask both
 * run DrawAll, which puts down the dotted line first, then the gate bars or the continuous-wave
 * circle, then the label and the angle marks. Depths pass through GatePoint or the image geometry
 * to become pixels, so steering, flip and zoom are handled in one place. The static helpers do the
 * plain pixel and slope arithmetic.
 */
#include "Zones/CZoneSampleVolume.h"

#include "Display/CDisplayCollection.h"
#include "Display/CDisplayVecDop.h"
#include "commonui/CImgGeometry.h"
#include "foundation/CValue.h"
#include "platform/WideFormat.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSvPi = 3.14159265358979323846;
constexpr COLORREF kSvGateColour = RGB(0, 255, 255);
constexpr COLORREF kSvVirtualGateColour = RGB(255, 0, 0);
constexpr COLORREF kSvArrowColour = RGB(255, 200, 130);

// A mask is black on white, so each colour turns black there while the shapes stay the same.
COLORREF svInk(COLORREF colour, bool mask)
{
    return mask ? RGB(0, 0, 0) : colour;
}

// Null when there is no display collection or when the display at index 1 is of another type, so
// callers must test the result.
CDisplayVecDop* svVectorDisplay()
{
    CDisplayCollection* displays = CZone::m_displays;
    return displays ? dynamic_cast<CDisplayVecDop*>(displays->GetAt(1)) : nullptr;
}

} // namespace

// Turns the direction by 90 degrees and scales it, cutting fractions towards zero. From (0,0) to
// (0,100) with length 7 the result is (-7,0). Two equal points give (0,0), which avoids dividing
// by zero.
POINT CZoneSampleVolume::CreateOrthVector(POINT first, POINT second, int length)
{
    POINT v{first.y - second.y, second.x - first.x};
    const double norm = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    if (norm <= 0.0)
        return v;
    return POINT{static_cast<int>(v.x * length / norm), static_cast<int>(v.y * length / norm)};
}

double CZoneSampleVolume::GetDistance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// A vertical line gets 1e10 in place of an infinite slope, large enough for atan to give
// practically 90 degrees.
double CZoneSampleVolume::GetSlope(double x1, double y1, double x2, double y2)
{
    return x2 == x1 ? 1e10 : (y2 - y1) / (x2 - x1);
}

// Picks the step whose slope from the start comes closest to the target. On a tie the x step wins
// over the diagonal, and the y step must be strictly better than both.
int CZoneSampleVolume::GetBestSlope(double target, double xSlope, double diagonalSlope, double ySlope)
{
    const double xDifference = std::min(std::fabs(xSlope - target), 1e9);
    const double diagonalDifference = std::fabs(diagonalSlope - target);
    const double yDifference = std::fabs(ySlope - target);
    if (yDifference < xDifference && yDifference < diagonalDifference)
        return 2;
    return diagonalDifference < xDifference ? 1 : 0;
}

// Walks from start to end pixel by pixel, but keeps only pixels near centre, so a short tick lies
// exactly on the long line. With a target slope of 0.5 from (0,0) the first step ties and goes to
// (1,0), the second is diagonal to (2,1). The start pixel itself is not tested, and equal ends
// give an empty list.
std::vector<POINT> CZoneSampleVolume::CustomLinePixels(POINT start, POINT end, POINT centre, double radius)
{
    std::vector<POINT> pixels;
    const int sx = end.x > start.x ? 1 : (end.x < start.x ? -1 : 0);
    const int sy = end.y > start.y ? 1 : (end.y < start.y ? -1 : 0);
    const double target = GetSlope(start.x, start.y, end.x, end.y);
    POINT at = start;
    // The cap ends the walk if it should miss the end point. The marks drawn here are 70 pixels
    // long per side, so they finish well below it.
    for (int step = 0; step < 102; ++step) {
        if (GetDistance(at.x, at.y, end.x, end.y) < std::sqrt(2.0))
            break;
        int choice = 0;
        if (sx == 0) {
            choice = 2;
        } else if (sy != 0) {
            choice = GetBestSlope(target, GetSlope(start.x, start.y, at.x + sx, at.y),
                                  GetSlope(start.x, start.y, at.x + sx, at.y + sy),
                                  GetSlope(start.x, start.y, at.x, at.y + sy));
        }
        if (choice != 2)
            at.x += sx;
        if (choice != 0)
            at.y += sy;
        if (GetDistance(at.x, at.y, centre.x, centre.y) < radius)
            pixels.push_back(at);
    }
    return pixels;
}

// Position and steering are the same as for the main dotted line, so whatever is drawn at this
// point sits on it.
POINT CZoneSampleVolume::GatePoint(int sample) const
{
    const UPoint p =
        PixelOf(m_linePosition, sample, m_bSamplingFreq, m_bDeviationAngle + m_lineAngle, m_flip);
    return POINT{p.x, p.y};
}

// Projects the top and bottom of the line to pixels and measures the angle between them, so probe
// shape, zoom and flip are included.
double CZoneSampleVolume::GetSVLineAngle() const
{
    const int distance =
        CImgGeometry::GetUSDistance(m_bImageRect.top, m_bImageRect.bottom, m_bSamplingFreq, m_soundVelocity);
    auto at = [&](int microns) {
        return CImgGeometry::GetPixelDistanceCoordinates(
            m_linePosition, m_bImageRect.top, microns, m_origin, m_microns, m_bSamplingFreq,
            m_bDeviationAngle + m_lineAngle, m_probeExtensionAngle, m_probe, m_soundVelocity, m_hdZoomOffset,
            m_clientRect.Width(), m_clientRect.Height(), m_flip);
    };
    const UPoint top = at(0);
    const UPoint bottom = at(distance);
    const double g = std::atan(GetSlope(top.x, top.y, bottom.x, bottom.y)) * 180.0 / kSvPi;
    // Turns an angle from the horizontal into one from the vertical. A vertical line has g = 90
    // and gives 0; one running down to the right at 45 degrees gives 45, and down to the left g =
    // -45 gives -45.
    const double angle = g > 0 ? -(g - 90.0) : -(g + 90.0);
    return angle < -90.0 || angle > 90.0 ? 0.0 : angle;
}

// The angle is cut to whole degrees and the size shown in millimetres: 60000 and 1500 microns give
// "60°" over "1.5mm".
std::wstring CZoneSampleVolume::LabelText() const
{
    CValue size(static_cast<double>(m_svSize), CValue::UNIT_UM);
    size.convert(CValue::UNIT_MM);
    return platform::wformat(L"%d\u00b0\n%.1fmm", m_correctionAngle / 1000, size.getValue());
}

void CZoneSampleVolume::DrawDottedLine(CDC* dc, COLORREF colour, int angle, int fromMicrons, int toMicrons)
{
    // The spacing comes from the settings, and a value of 0 or less would keep the loop below from
    // ending.
    if (m_lineDotSpacing <= 0)
        return;
    // Depths count from the image top and include the end: a spacing of 2500 over 10000 microns
    // gives five dots, from 0 to 10000.
    for (int along = std::max(0, fromMicrons); along <= toMicrons; along += m_lineDotSpacing) {
        const UPoint dot = CImgGeometry::GetPixelDistanceCoordinates(
            m_linePosition, m_bImageRect.top, along, m_origin, m_microns, m_bSamplingFreq, angle,
            m_probeExtensionAngle, m_probe, m_soundVelocity, m_hdZoomOffset, m_clientRect.Width(),
            m_clientRect.Height(), m_flip);
        dc->SetPixel(dot.x, dot.y, colour);
    }
}

// Draws one bar at each end of the gate and returns the final point of the second, where DrawAll
// places the label. The direction comes from the whole image height, because a short gate spans
// too few pixels to give a steady one.
POINT CZoneSampleVolume::DrawBars(CDC* dc, int start, int length)
{
    const POINT top = GatePoint(m_bImageRect.top);
    const POINT bottom = GatePoint(m_bImageRect.bottom);
    const POINT orth = CreateOrthVector(top, bottom, 7);
    // Seven pixels to each side across, the rest along the perpendicular.
    const POINT half = orth.x != 0 ? POINT{7, 7 * orth.y / orth.x} : POINT{0, 7};
    POINT last{0, 0};
    for (const int sample : {start, start + length}) {
        const POINT at = GatePoint(sample);
        dc->MoveTo(at.x - half.x, at.y - half.y);
        dc->LineTo(at.x + half.x, at.y + half.y);
        last = POINT{at.x + half.x, at.y + half.y};
    }
    return last;
}

void CZoneSampleVolume::DrawCorrectionMarks(CDC* dc, bool mask)
{
    const bool vector = CurrentMode() == 19;
    // In vector Doppler the angle comes from the display instead of the variable. An angle of 0
    // draws no marks at all.
    int correction = m_correctionAngle;
    if (vector) {
        CDisplayVecDop* display = svVectorDisplay();
        correction = display ? display->getShootAngle() : 0;
    }
    if (correction == 0)
        return;
    const POINT centre = GatePoint(m_gateStart + m_gateSamples / 2);
    const double screenAngle = GetSVLineAngle();
    const COLORREF colour = svInk(kSvGateColour, mask);
    // Draws two ticks on a line through the gate centre, one on each side. Each keeps the pixels
    // within 7 of a point 20 away from the centre, so the middle stays clear.
    auto marks = [&](double degrees) {
        const double theta = degrees * kSvPi / 180.0;
        const double dx = std::cos(theta);
        const double dy = -std::sin(theta);
        auto along = [&](double d) {
            return POINT{sysutil::round(centre.x + d * dx), sysutil::round(centre.y + d * dy)};
        };
        for (const POINT& p : CustomLinePixels(along(-70), centre, along(-20), 7.0))
            dc->SetPixel(p.x, p.y, colour);
        for (const POINT& p : CustomLinePixels(centre, along(70), along(20), 7.0))
            dc->SetPixel(p.x, p.y, colour);
    };
    // Correction is in thousandths of a degree, screenAngle in degrees. With a correction of 60000
    // on a vertical line the result is 30 degrees above the horizontal, which is 60 degrees from
    // the line.
    marks((90000 - correction) / 1000.0 + screenAngle);
    if (vector)
        marks((90000 + correction) / 1000.0 + m_lineAngle / 1000.0);
}

// Draws an arrow from the gate centre, with angle and amplitude taken from the display at index 1.
// Angle 0 points straight up and 90 to the left; an amplitude of 200 gives 50 pixels.
void CZoneSampleVolume::DrawVectorArrow(CDC* dc, bool mask)
{
    CDisplay* display = m_displays ? m_displays->GetAt(1) : nullptr;
    if (!display)
        return;
    const double radians = display->getAngle() * kSvPi / 180.0;
    const double length = display->getAmplitude() / 4.0;
    const POINT centre = GatePoint(m_gateStart + m_gateSamples / 2);
    const double tipX = centre.x - std::sin(radians) * length;
    const double tipY = centre.y - std::cos(radians) * length;
    const COLORREF colour = svInk(kSvArrowColour, mask);
    CPen pen(PS_SOLID, 1, colour);
    CPen* previousPen = dc->SelectObject(&pen);
    dc->MoveTo(centre.x, centre.y);
    dc->LineTo(sysutil::round(tipX), sysutil::round(tipY));
    // The direction is divided by the length, so an arrow of length 0 must have no head. For 50
    // pixels the base lies 20 behind the tip, with about 3.5 to each side.
    if (length > 0.0) {
        // The head: its back 0.4 of the length behind the tip, opening 10 degrees each side.
        const double ux = (tipX - centre.x) / length;
        const double uy = (tipY - centre.y) / length;
        const double back = 0.4 * length;
        const double side = back * std::tan(10.0 * kSvPi / 180.0);
        const POINT tip{sysutil::round(tipX), sysutil::round(tipY)};
        const POINT left{sysutil::round(tipX - ux * back - uy * side), sysutil::round(tipY - uy * back + ux * side)};
        const POINT right{sysutil::round(tipX - ux * back + uy * side), sysutil::round(tipY - uy * back - ux * side)};
        CBrush brush(colour);
        CBrush* previousBrush = dc->SelectObject(&brush);
        dc->BeginPath();
        dc->MoveTo(tip.x, tip.y);
        dc->LineTo(left.x, left.y);
        dc->LineTo(right.x, right.y);
        dc->CloseFigure();
        dc->EndPath();
        dc->StrokeAndFillPath();
        // The brush is destroyed at the end of this block, so the previous one has to be selected
        // again first.
        dc->SelectObject(previousBrush);
    }
    dc->SelectObject(previousPen);
}

void CZoneSampleVolume::DrawAll(CDC* dc, bool mask)
{
    const int mode = CurrentMode();
    const bool mLine = mode == 1 || mode == 15;
    const int distance =
        CImgGeometry::GetUSDistance(m_bImageRect.top, m_bImageRect.bottom, m_bSamplingFreq, m_soundVelocity);
    const int topMicrons = sysutil::USSamplesToMicrons(m_bImageRect.top, m_bSamplingFreq, m_soundVelocity);
    const COLORREF lineColour = svInk(m_lineColor, mask);
    // In the M modes the dots cover just the gate, measured from the image top and ended at the
    // image depth; otherwise they run over the whole image.
    if (mLine)
        DrawDottedLine(dc, lineColour, m_bDeviationAngle + m_lineAngle, m_svStart - topMicrons,
                       std::min(distance, m_svStart + m_svSize - topMicrons));
    else
        DrawDottedLine(dc, lineColour, m_bDeviationAngle + m_lineAngle, 0, distance);
    if (mode == 19) {
        DrawDottedLine(dc, lineColour, m_bDeviationAngle - m_lineAngle, 0, distance);
        DrawVectorArrow(dc, mask);
    }
    // A gate without length gets no bars, circle, label or angle marks, just the lines drawn
    // above.
    if (m_gateSamples == 0)
        return;
    CPen gatePen(PS_SOLID, 2, svInk(kSvGateColour, mask));
    CPen* previous = dc->SelectObject(&gatePen);
    // m_preMode counts as well, so the circle already shows while the line is being placed and the
    // mode is still another one.
    const bool continuous = mode == 11 || mode == 14 || m_preMode == 11 || m_preMode == 14;
    if (continuous) {
        const POINT c = GatePoint(m_gateStart + m_gateSamples / 2);
        CBrush none;
        CBrush* previousBrush = dc->SelectObject(&none);
        dc->Ellipse(CRect(c.x - 3, c.y - 3, c.x + 3, c.y + 3));
        dc->SelectObject(previousBrush);
    } else {
        POINT last = DrawBars(dc, m_gateStart, m_gateSamples);
        if (m_virtualGates > 0) {
            CPen virtualPen(PS_SOLID, 2, svInk(kSvVirtualGateColour, mask));
            dc->SelectObject(&virtualPen);
            // Runs over 2n + 1 places and leaves out the middle one, reserved for the real gate.
            // With n = 2, start 100 and spacing 50, bars appear at 100, 150, 250 and 300. The
            // label then moves to the last of them.
            for (int i = 0; i <= 2 * m_virtualGates; ++i) {
                if (i != m_virtualGates)
                    last = DrawBars(dc, m_virtualGateStartSamples + i * m_virtualGateSpacingSamples, m_gateSamples);
            }
            // The red pen ends with this block, so the gate pen must be back in the context before
            // that.
            dc->SelectObject(&gatePen);
        }
        if (IsDopplerLine() && (mode == 0 || mode == 2)) {
            CFont* previousFont = dc->SelectObject(&m_labelFont);
            const std::wstring text = LabelText();
            // Measured as one line; the box is twice its height.
            const CSize extent = dc->GetTextExtent(text);
            dc->SetBkMode(TRANSPARENT);
            dc->SetTextColor(svInk(RGB(255, 255, 255), mask));
            dc->DrawText(text, CRect(last.x, last.y, last.x + extent.cx, last.y + 2 * extent.cy),
                         DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
            dc->SelectObject(previousFont);
        }
    }
    dc->SelectObject(previous);
    if (!mLine)
        DrawCorrectionMarks(dc, mask);
}

void CZoneSampleVolume::Draw(CDC* dc)
{
    DrawAll(dc, false);
}

// White background with the same shapes in black, so the mask matches what Draw paints.
void CZoneSampleVolume::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawAll(dc, true);
}
