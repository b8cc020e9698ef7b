// Arrows and region-of-interest boxes of the annotations zone.
#include "Zones/CZoneAnnotations.h"

#include "Presets/CModeVariableCollection.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GdiplusGraphics.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const wchar_t* kArrowSettings = L"Settings\\Annotations";
constexpr int kDefaultArrowLength = 20;
constexpr int kBarbSpread = 6;
constexpr int kModeOA = 23;
constexpr int kModeHexOA = 25;
constexpr int kModeQuadOA = 26;

int currentModeId()
{
    return CZone::m_modevariables ? static_cast<int>(CZone::m_modevariables->GetModeID()) : -1;
}

// The offset between two columns of the layout.
int columnOffset(int from, int to, int width, bool hex)
{
    const int steps = to - from;
    if (steps == 0)
        return 0;
    const int sign = steps > 0 ? 1 : -1;
    if (!hex)
        return steps * (width / 2);
    return sign * (std::abs(steps) == 1 ? width / 3 : (2 * width) / 3);
}

Gdiplus::Pen boxPen()
{
    return Gdiplus::Pen(Gdiplus::Color(200, 180, 180, 180), 2.0f);
}

} // namespace

void CZoneAnnotations::ReadArrowSettings()
{
    m_userLengthMicrons = sysutil::GetProfileIntW(kArrowSettings, L"UserTextArrowLengthInMM", 0) * 1000;
    m_fixedArrow = sysutil::GetProfileIntW(kArrowSettings, L"FixedArrow", 0) != 0;
}

void CZoneAnnotations::ArrowMode()
{
    m_textMode = false;
    m_boxMode = false;
    m_arrowMode = true;
    ReadArrowSettings();
    m_userLength = m_userLengthMicrons != 0;
    m_tipPhase = true;
    POINT at = platform::gui::lastCursorPos();
    if (GetSafeHwnd())
        ScreenToClient(&at);
    SetCurrentArrow(CPoint(at.x, at.y), false);
    if (GetSafeHwnd())
        Invalidate();
    LockMouse(nullptr);
}

void CZoneAnnotations::SetCurrentArrow(CPoint point, bool release)
{
    CPoint reference = point;
    if (!m_userLength || m_tipPhase) {
        m_arrow.tip = point;
        if (m_history.empty()) {
            reference = CPoint(point.x - kDefaultArrowLength, point.y);
        } else {
            long long sx = 0;
            long long sy = 0;
            for (const CPoint& p : m_history) {
                sx += p.x;
                sy += p.y;
            }
            const long long n = static_cast<long long>(m_history.size());
            reference = CPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
        }
    }
    const double dx = m_arrow.tip.x - reference.x;
    const double dy = m_arrow.tip.y - reference.y;
    double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        length = 1e-9;
    double ox = 0.0;
    double oy = 0.0;
    if (!m_userLength) {
        ox = dx * (kDefaultArrowLength / length);
        oy = dy * (kDefaultArrowLength / length);
    } else {
        const double factor = m_userLengthMicrons / length;
        // A zero pixel size has no physical length to show.
        ox = m_microns.x != 0 ? dx * factor / m_microns.x : 0.0;
        oy = m_microns.y != 0 ? dy * factor / m_microns.y : 0.0;
    }
    m_arrow.tail = CPoint(static_cast<int>(m_arrow.tip.x - ox), static_cast<int>(m_arrow.tip.y - oy));
    if (m_userLength && release)
        m_tipPhase = !m_tipPhase;
}

void CZoneAnnotations::ReleaseArrow(CPoint point)
{
    if (!m_userLength || m_fixedArrow) {
        AddArrow();
        return;
    }
    SetCurrentArrow(point, true);
    if (m_tipPhase)
        AddArrow();
}

void CZoneAnnotations::AddArrow()
{
    if (std::find(m_arrows.begin(), m_arrows.end(), m_arrow) != m_arrows.end())
        return;
    if (static_cast<int>(m_arrows.size()) >= kMaxArrows)
        m_arrows.erase(m_arrows.begin());
    m_arrows.push_back(m_arrow);
}

bool CZoneAnnotations::DeleteArrows(bool all)
{
    if (m_arrows.empty())
        return false;
    if (all)
        m_arrows.clear();
    else
        m_arrows.pop_back();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

CPoint CZoneAnnotations::CreateOrthVector(CPoint from, CPoint to, int n)
{
    const CPoint v(from.y - to.y, to.x - from.x);
    const int g = static_cast<int>(std::sqrt(static_cast<float>(v.x) * v.x + static_cast<float>(v.y) * v.y));
    if (g == 0)
        return v;
    return CPoint(v.x * n / g, v.y * n / g);
}

void CZoneAnnotations::DrawArrow(CDC* dc, CPoint tip, CPoint tail)
{
    if (m_fixedArrow)
        tail = CPoint(tip.x, tip.y + (m_microns.y != 0 ? m_userLengthMicrons / m_microns.y : 0));
    dc->MoveTo(tip.x, tip.y);
    dc->LineTo(tail.x, tail.y);
    const CPoint middle(static_cast<int>(tip.x + (tail.x - tip.x) * 0.5),
                        static_cast<int>(tip.y + (tail.y - tip.y) * 0.5));
    for (int spread : {-kBarbSpread, kBarbSpread}) {
        const CPoint side = CreateOrthVector(middle, tail, spread);
        dc->MoveTo(tip.x, tip.y);
        dc->LineTo(middle.x + side.x, middle.y + side.y);
    }
}

void CZoneAnnotations::DrawArrows(CDC* dc, bool mask)
{
    if (m_arrowMode && IsLocked()) {
        CPen pen(PS_SOLID, 1, mask ? RGB(0, 0, 0) : RGB(0, 255, 0));
        CPen* previous = dc->SelectObject(&pen);
        DrawArrow(dc, m_arrow.tip, m_arrow.tail);
        dc->SelectObject(previous);
    }
    for (const Arrow& arrow : m_arrows)
        DrawArrow(dc, arrow.tip, arrow.tail);
}

void CZoneAnnotations::RoiMode()
{
    m_boxMode = true;
    m_textMode = false;
    m_arrowMode = false;
    m_boxComplete = false;
    if (GetSafeHwnd())
        Invalidate();
}

int CZoneAnnotations::LayoutColumns() const
{
    switch (currentModeId()) {
    case kModeOA:
    case kModeQuadOA:
        return 2;
    case kModeHexOA:
        return 3;
    default:
        return 1;
    }
}

int CZoneAnnotations::LayoutRows() const
{
    const int mode = currentModeId();
    return mode == kModeQuadOA || mode == kModeHexOA ? 2 : 1;
}

CZoneAnnotations::roiBoxRegion CZoneAnnotations::CheckRoiBoxPointRegion(CPoint p) const
{
    const CRect zone = GetZoneRect();
    const int w = zone.right - zone.left + 1;
    const int h = zone.bottom - zone.top;
    const int l = zone.left;
    const bool top = p.y <= h / 2;
    const bool bottom = h / 2 < p.y && p.y <= h;
    switch (currentModeId()) {
    case kModeOA:
        if (l <= p.x && p.x < l + w / 2)
            return roiBoxRegion(0);
        if (l + w / 2 <= p.x && p.x <= l + w)
            return roiBoxRegion(1);
        break;
    case kModeQuadOA: {
        const int column = l <= p.x && p.x < l + w / 2 ? 0 : (l + w / 2 <= p.x && p.x < l + w ? 1 : -1);
        if (column < 0 || !(top || bottom))
            break;
        return roiBoxRegion(2 + (top ? 0 : 2) + column);
    }
    case kModeHexOA: {
        int column = -1;
        if (l <= p.x && p.x < l + w / 3)
            column = 0;
        else if (l + w / 3 <= p.x && p.x <= l + (2 * w) / 3)
            column = 1;
        else if (l + (2 * w) / 3 < p.x && p.x <= l + w)
            column = 2;
        if (column < 0 || !(top || bottom))
            break;
        return roiBoxRegion(6 + (top ? 0 : 3) + column);
    }
    default:
        break;
    }
    return eRegionNone;
}

bool CZoneAnnotations::CheckRoiBoxStartEnd(CPoint start, CPoint end) const
{
    return CheckRoiBoxPointRegion(start) == CheckRoiBoxPointRegion(end);
}

void CZoneAnnotations::ReplicateToSlots(CPoint point, std::array<CPoint, kSlots>& targets) const
{
    const int region = CheckRoiBoxPointRegion(point);
    const int columns = LayoutColumns();
    if (region == eRegionNone || columns == 1) {
        targets[0] = point;
        return;
    }
    const int first = columns == 2 && LayoutRows() == 1 ? 0 : (columns == 2 ? 2 : 6);
    const int column = (region - first) % columns;
    const int row = (region - first) / columns;
    const CRect zone = GetZoneRect();
    const int w = zone.right - zone.left + 1;
    const int h = zone.bottom - zone.top;
    for (int r = 0; r < LayoutRows(); ++r)
        for (int c = 0; c < columns; ++c)
            targets[r * columns + c] =
                CPoint(point.x + columnOffset(column, c, w, columns == 3), point.y + (r - row) * (h / 2));
}

void CZoneAnnotations::SetCurrentBoxStart(CPoint point, bool release)
{
    m_rawStart = point;
    m_boxStarts[0] = point;
    if (!release)
        return;
    m_boxEnds.fill(CPoint(0, 0));
    ReplicateToSlots(point, m_boxStarts);
    m_boxStartSet = true;
    m_boxComplete = false;
}

void CZoneAnnotations::SetCurrentBoxEnd(CPoint point, bool release)
{
    m_rawEnd = point;
    if (!CheckRoiBoxStartEnd(m_rawStart, point))
        return;
    m_boxEnds[0] = point;
    ReplicateToSlots(point, m_boxEnds);
    if (!release || !m_boxStartSet)
        return;
    m_boxStartSet = false;
    for (int slot = 0; slot < kSlots; ++slot)
        m_boxCompleted[slot] =
            CRect(m_boxStarts[slot].x, m_boxStarts[slot].y, m_boxEnds[slot].x, m_boxEnds[slot].y);
    m_boxComplete = true;
}

void CZoneAnnotations::AddRoiBox()
{
    if (static_cast<int>(m_boxes.size()) >= kMaxBoxes)
        m_boxes.erase(m_boxes.begin());
    for (const CRect& box : m_boxCompleted)
        if (box.right - box.left > 0 && box.bottom - box.top > 0)
            m_boxes.push_back(box);
}

bool CZoneAnnotations::DeleteRoiBox(bool all)
{
    if (m_boxes.empty())
        return false;
    if (all)
        m_boxes.clear();
    else
        m_boxes.pop_back();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

void CZoneAnnotations::DrawRoiBoxes(CDC* dc)
{
    Gdiplus::Graphics graphics(dc);
    const Gdiplus::Pen pen = boxPen();
    for (const CRect& box : m_boxes)
        graphics.DrawRectangle(&pen, static_cast<float>(box.left), static_cast<float>(box.top),
                               static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
    if (m_boxStartSet)
        DrawCurrentRoiBox(dc);
}

void CZoneAnnotations::DrawCurrentRoiBox(CDC* dc)
{
    Gdiplus::Graphics graphics(dc);
    Gdiplus::Pen pen = boxPen();
    const float dashes[] = {1.0f, 4.0f};
    pen.SetDashPattern(dashes, 2);
    for (int slot = 0; slot < kSlots; ++slot) {
        const CPoint& s = m_boxStarts[slot];
        const CPoint& e = m_boxEnds[slot];
        if (e.x <= s.x || e.y <= s.y)
            continue;
        graphics.DrawRectangle(&pen, static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(e.x - s.x),
                               static_cast<float>(e.y - s.y));
    }
}
