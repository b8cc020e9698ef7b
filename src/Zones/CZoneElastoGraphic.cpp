/*
 * Polls the compression value on a window timer and repaints when it has changed. Draw picks one
 * of five painters by m_style, which the wheel steps through. The painters share m_compression;
 * bars, columns and dial turn it into six steps through StepLit, while spring and level use the
 * number directly.
 */
#include "Zones/CZoneElastoGraphic.h"

#include "elasto/CElasto.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A rectangle filled in the colour and outlined with the context's pen.
void ElastoBox(CDC* dc, int l, int t, int r, int b, COLORREF color)
{
    CBrush brush(color);
    CBrush* previous = dc->SelectObject(&brush);
    CRect box(l, t, r, b);
    // DrawColumns passes the foot of a column as its top edge, so the edges are put in order
    // before drawing.
    box.NormalizeRect();
    dc->Rectangle(box);
    dc->SelectObject(previous);
}

void ElastoLine(CDC* dc, int x0, int y0, int x1, int y1)
{
    dc->MoveTo(x0, y0);
    dc->LineTo(x1, y1);
}

} // namespace

CZoneElastoGraphic::CZoneElastoGraphic(const ZoneInfo& info) : CZone(info)
{
}

int CZoneElastoGraphic::OnCreate()
{
    // The timer is started only after the base class has succeeded, as it needs the zone's window.
    if (CZone::OnCreate() == -1)
        return -1;
    SetTimer(kPollTimer, kPollPeriodMs);
    return 0;
}

void CZoneElastoGraphic::OnTimer(std::uintptr_t id)
{
    if (id == kPollTimer) {
        const int compression = CElasto::m_compression.load();
        // A repaint every 50 ms would be wasted while the value stands still, so an unchanged one
        // is skipped. The starting value -1 makes a first reading of 0 count as a change.
        if (compression != m_compression) {
            m_compression = compression;
            RedrawWindow();
        }
    }
    CZone::OnTimer(id);
}

void CZoneElastoGraphic::OnDestroy()
{
    KillTimer(kPollTimer);
    CZone::OnDestroy();
}

// Moves one style per call, whatever the size of delta, and goes round at both ends: up from 4
// gives 0, down from 0 gives 4.
void CZoneElastoGraphic::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated())
        return;
    m_style += delta > 0 ? 1 : -1;
    if (m_style >= kStyleCount)
        m_style = 0;
    if (m_style < 0)
        m_style = kStyleCount - 1;
}

bool CZoneElastoGraphic::StepLit(int j) const
{
    // The limits are exclusive. At 60 the steps 2 to 5 are lit, since 60 is above 50, 35, 15 and 0
    // but not above 70; at 0 or -1 none is.
    static constexpr int kAbove[6] = {85, 70, 50, 35, 15, 0};
    return m_compression > kAbove[j];
}

void CZoneElastoGraphic::DrawBars(CDC* dc, int w, int h)
{
    static constexpr COLORREF kColors[6] = {RGB(200, 200, 200), RGB(150, 200, 150), RGB(80, 200, 80),
                                            RGB(60, 160, 60),   RGB(60, 120, 60),   RGB(60, 60, 60)};
    // Width of each bar in tenths of the zone, narrowing downwards; the last two are equally wide.
    static constexpr int kTenths[6] = {10, 9, 8, 7, 6, 6};
    const int k = h / 6;
    for (int j = 0; j < 6; ++j)
        if (StepLit(j))
            ElastoBox(dc, m_clientRect.left, m_clientRect.top + j * k, w * kTenths[j] / 10, (j + 1) * k, kColors[j]);
}

// Step 0 is the rightmost and tallest column, step 5 the leftmost and lowest. In a zone of 60 by
// 60 step 0 covers x 50 to 60 over the full height, and step 5 covers x 0 to 10 and is 10 high.
void CZoneElastoGraphic::DrawColumns(CDC* dc, int w, int h)
{
    static constexpr COLORREF kColors[6] = {RGB(200, 200, 200), RGB(120, 200, 120), RGB(50, 200, 20),
                                            RGB(50, 150, 20),   RGB(50, 75, 20),    RGB(50, 50, 50)};
    const int k = h / 6;
    const int m = w / 6;
    const int left = m_clientRect.left;
    for (int j = 0; j < 6; ++j)
        if (StepLit(j))
            ElastoBox(dc, left + (5 - j) * m, h, left + (6 - j) * m, h - (6 - j) * k, kColors[j]);
}

void CZoneElastoGraphic::DrawDial(CDC* dc, int w, int h)
{
    static constexpr COLORREF kColors[6] = {RGB(200, 200, 200), RGB(120, 200, 120), RGB(50, 250, 0),
                                            RGB(50, 150, 0),    RGB(40, 75, 0),     RGB(50, 50, 50)};
    const int cx = w / 2;
    const int cy = h / 2;
    const auto pointAt = [cx, cy](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        // Sine gives x and cosine gives y, and y grows downwards, so 0 degrees points down and 90
        // degrees right. Angles thus rise counterclockwise on the screen, the direction in which
        // Pie draws by default.
        return CPoint(cx + static_cast<int>(std::sin(a) * cx), cy + static_cast<int>(std::cos(a) * cy));
    };
    const auto slice = [&](int j, COLORREF color) {
        CBrush brush(color);
        CBrush* previous = dc->SelectObject(&brush);
        dc->Pie(m_clientRect, pointAt(30 + 60 * j), pointAt(90 + 60 * j));
        dc->SelectObject(previous);
    };
    // All six slices are first painted dark, so the unlit ones remain visible as the dial's face.
    for (int j = 0; j < 6; ++j)
        slice(j, RGB(20, 20, 20));
    for (int j = 0; j < 6; ++j)
        if (StepLit(j))
            slice(j, kColors[j]);
}

void CZoneElastoGraphic::DrawSpring(CDC* dc, int w, int h)
{
    const int c = m_compression;
    // The top plate sinks one pixel for every two units of compression, up to 50. At 60 in a zone
    // 100 high it sits at about 30, which leaves n = 100 - 30 - 10 = 60 rows for the coil.
    const int o = std::clamp(c / 2, 0, 50);
    const COLORREF color = c < 15 ? RGB(155, 155, 155) : c < 70 ? RGB(85, 255, 55) : RGB(255, 255, 55);
    CPen pen(PS_SOLID, 2, color);
    CPen* previous = dc->SelectObject(&pen);
    ElastoLine(dc, 0, o + 1, w, o + 1);
    // This line must come last before the coil, because the LineTo calls go on from its end point.
    ElastoLine(dc, w / 2, o, w / 2, o + 5);
    // Without room for a coil the stem goes straight down.
    const int n = h - o - 10;
    if (n > 0)
        for (int i = 0; i <= n; ++i)
            dc->LineTo(w / 2 + static_cast<int>(std::sin(i * 4 * std::numbers::pi / n) * (w / 4)), o + 5 + i);
    dc->LineTo(w / 2, h);
    ElastoLine(dc, 0, h - 1, w, h - 1);
    dc->SelectObject(previous);
}

void CZoneElastoGraphic::DrawLevel(CDC* dc, int w, int h)
{
    const CBrush frame(RGB(200, 200, 200));
    // The shading divides by the height: a zone without one shows the frame only.
    if (h <= 0) {
        dc->FrameRect(CRect(0, 0, w, h), &frame);
        return;
    }
    // Green rises from 50 at the edges to 255 in the middle: at height 100 the factor is 4.1, and
    // row 50 gives 205 + 50. Each row is mirrored from the bottom.
    const double s = 205 / (h * 0.5);
    for (int m = 0; m <= h / 2; ++m) {
        CPen pen(PS_SOLID, 1, RGB(50, static_cast<int>(m * s + 50) % 256, 50));
        CPen* previous = dc->SelectObject(&pen);
        ElastoLine(dc, 0, m, w, m);
        ElastoLine(dc, 0, h - m, w, h - m);
        dc->SelectObject(previous);
    }
    dc->FrameRect(CRect(0, 0, w, h), &frame);
    CPen level(PS_SOLID, 5, RGB(50, 150, 255));
    CPen* previous = dc->SelectObject(&level);
    // 100 is at the top edge and 0 at the bottom: 70 in a zone 200 high gives y = 60.
    const int y = (100 - m_compression) * h / 100;
    ElastoLine(dc, 1, y, w - 1, y);
    dc->SelectObject(previous);
}

void CZoneElastoGraphic::Draw(CDC* dc)
{
    const int w = m_clientRect.right;
    const int h = m_clientRect.bottom;
    // Styles 0 to 3 leave parts of the zone unpainted, so a black box first wipes the previous
    // picture. DrawLevel covers the area with its own shading.
    if (m_style >= 0 && m_style <= 3)
        ElastoBox(dc, m_clientRect.left, m_clientRect.top, m_clientRect.right, m_clientRect.bottom, RGB(0, 0, 0));
    switch (m_style) {
    case 0:
        DrawBars(dc, w, h);
        break;
    case 1:
        DrawColumns(dc, w, h);
        break;
    case 2:
        DrawDial(dc, w, h);
        break;
    case 3:
        DrawSpring(dc, w, h);
        break;
    default:
        DrawLevel(dc, w, h);
        break;
    }
}
