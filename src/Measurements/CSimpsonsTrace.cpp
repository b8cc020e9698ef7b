/*
 * Estimates a chamber's volume from its traced outline by the method of discs. Calipers 0 and 1
 * mark the base and caliper 2 the apex. CalcValue first has CalcLength settle m_apex and m_base,
 * then CalcDiscs cuts the outline with lines across that axis, and the chord lengths and the axis
 * length give the volume. Trigger places the calipers in turn and relies on the default apex that
 * CalcLength left behind.
 */
#include "Measurements/CSimpsonsTrace.h"

#include "commonui/CImgGeometry.h"
#include "foundation/kvzXMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

CSimpsonsTrace::CSimpsonsTrace() : CTraceArea(false) {}

// Only r-s is checked here as a bounded segment; nothing here limits the crossing to lie between p
// and q. The bounds are inclusive, so a crossing exactly on a vertex counts for both edges that
// meet there. The crossing is to be used only when the result is true.
bool CSimpsonsTrace::Crosses(const UPoint& p, const UPoint& q, const UPoint& r, const UPoint& s, UPoint& crossing)
{
    if (!CImgGeometry::GetIntersectPt(ULine(p, q), ULine(r, s), crossing))
        return false;
    return std::min(r.x, s.x) <= crossing.x && crossing.x <= std::max(r.x, s.x) && std::min(r.y, s.y) <= crossing.y &&
           crossing.y <= std::max(r.y, s.y);
}

// Besides returning the length in µm, this sets the axis ends that CalcDiscs and Draw use. The
// trace must not be empty, as the extreme points are dereferenced unchecked; CalcValue ensures at
// least three.
CValue CSimpsonsTrace::CalcLength()
{
    const auto top = std::min_element(m_tracePoints.begin(), m_tracePoints.end(),
                                      [](const UPoint& a, const UPoint& b) { return a.y < b.y; });
    const int lowest = std::max_element(m_tracePoints.begin(), m_tracePoints.end(),
                                        [](const UPoint& a, const UPoint& b) { return a.y < b.y; })
                           ->y;
    m_apex = *top;
    m_base = *std::find_if(m_tracePoints.begin(), m_tracePoints.end(),
                           [lowest](const UPoint& point) { return point.y == lowest; });
    if (GetCaliperCount() >= 2) {
        const UPoint a = GetCaliperPt(0), b = GetCaliperPt(1);
        // The base is the middle of the two base calipers, in whole pixels: (100,200) and
        // (141,200) give (120,200).
        m_base = UPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
        // Remembers the topmost trace point, where Trigger will put the apex caliper.
        m_apexDefault = m_apex;
    }
    // While the apex caliper is dragged, it is snapped to the first trace segment met by the line
    // through it and the base. If none is met, the apex stays at the dragged point.
    if (GetCalMoving() == 2) {
        m_apex = GetCaliperPt(2);
        UPoint crossing;
        for (std::size_t i = 1; i < m_tracePoints.size(); ++i) {
            if (Crosses(m_apex, m_base, m_tracePoints[i - 1], m_tracePoints[i], crossing)) {
                m_apex = crossing;
                MoveCaliper(2, crossing);
                break;
            }
        }
    }
    const float mx = static_cast<float>(GetVariable(mvMicronsX));
    const float my = static_cast<float>(GetVariable(mvMicronsY));
    // Each axis has its own pixel size, so scaling comes before the root: 30 by 40 pixels at 100
    // µm give 3000 and 4000, thus 5000 µm.
    const float dx = mx * static_cast<float>(std::abs(m_apex.x - m_base.x));
    const float dy = my * static_cast<float>(std::abs(m_apex.y - m_base.y));
    return CValue(std::sqrt(dx * dx + dy * dy), CValue::UNIT_UM);
}

ULine CSimpsonsTrace::DiscLine(int disc) const
{
    const UPoint& b = m_apex;
    const UPoint& c = m_base;
    // The half puts the line through the middle of a disc's slice; disc 0 lies half a slice from
    // the apex.
    const double step = disc + 0.5;
    const double dx = b.x - c.x;
    const double dy = b.y - c.y;
    const double g = dx != 0 ? dy / dx : 0;
    // The cutting line's slope. The zeros stand in only for upright or level axes, which return
    // below before anything is divided by g or h.
    const double h = g != 0 ? -1 / g : 0;
    const double m = b.y - b.x * g;
    auto point = [](double x, double y) { return UPoint(static_cast<int>(x), static_cast<int>(y)); };
    if (b.y == c.y) {
        const int x = static_cast<int>(b.x + step * (c.x - b.x) / kDiscs);
        return ULine(UPoint(x, b.y - 500), UPoint(x, b.y + 500));
    }
    if (b.x == c.x) {
        const int y = static_cast<int>(b.y + step * (c.y - b.y) / kDiscs);
        return ULine(UPoint(b.x - 500, y), UPoint(b.x + 500, y));
    }
    // The axis is flatter than 45 degrees, so its perpendicular is steep and is solved for x from
    // chosen y values. At (100,50) on an axis of slope 0.5, h is -2 and u is 250, so the line runs
    // from (350,-450) to (-150,550).
    if (std::abs(dy) < std::abs(dx)) {
        const double x = b.x + step * (c.x - b.x) / kDiscs;
        const double ya = g * x + m;
        const double u = ya - h * x;
        const double y1 = ya - 500, y2 = ya + 500;
        return ULine(point((y1 - u) / h, y1), point((y2 - u) / h, y2));
    }
    const double y = b.y + step * (c.y - b.y) / kDiscs;
    const double xa = (y - m) / g;
    const double u = y - h * xa;
    const double x1 = xa - 500, x2 = xa;
    return ULine(point(x1, h * x1 + u), point(x2, h * x2 + u));
}

void CSimpsonsTrace::CalcDiscs()
{
    m_discChords.clear();
    m_discDiameters.clear();
    // Without an axis both lists stay empty, which makes CalcValue remove the volume.
    if (m_apex == m_base)
        return;
    const std::size_t n = m_tracePoints.size();
    // The segment where the axis meets the trace divides it into a left and a right side; the
    // middle segment serves when no crossing is found.
    std::size_t apexSegment = n / 2;
    UPoint crossing;
    for (std::size_t i = 1; i < n; ++i) {
        if (Crosses(m_apex, m_base, m_tracePoints[i - 1], m_tracePoints[i], crossing)) {
            apexSegment = i;
            break;
        }
    }
    for (int disc = 0; disc < kDiscs; ++disc) {
        const ULine line = DiscLine(disc);
        // A side that the line misses falls back to an end of the apex segment, so every disc gets
        // a chord and the count stays at kDiscs.
        UPoint left = m_tracePoints[apexSegment - 1];
        UPoint right = m_tracePoints[apexSegment];
        bool hitBeforeApex = false;
        // Both k = 0 and k = n give the edge from the last point back to the first, so the closing
        // edge can bound either side.
        for (std::size_t k = 0; k <= n; ++k) {
            const UPoint& from = m_tracePoints[(k + n - 1) % n];
            const UPoint& to = m_tracePoints[k % n];
            if (!Crosses(line.start, line.end, from, to, crossing))
                continue;
            // Before the apex segment the last crossing wins, and after it the first one does, so
            // the chord takes the crossings nearest the apex along the trace.
            if (k < apexSegment) {
                left = crossing;
                hitBeforeApex = true;
            } else if (k == apexSegment) {
                (hitBeforeApex ? right : left) = crossing;
            } else {
                right = crossing;
                break;
            }
        }
        m_discChords.emplace_back(left, right);
        m_discDiameters.push_back(CalcDistance(left, right).getValue());
    }
}

void CSimpsonsTrace::CalcValue()
{
    CTraceArea::CalcValue();
    if (m_tracePoints.size() < 3)
        return;
    // Must run before CalcDiscs, which uses the axis ends set here.
    const CValue length = CalcLength();
    SetMeasurement(L"LEN", length);
    CalcDiscs();
    double squares = 0;
    for (std::size_t i = 0; i < m_discDiameters.size(); ++i) {
        const double diameter = m_discDiameters[i];
        // Numbers run up from the base: the disc next to the apex is stored first and gets the
        // highest number, and the last one is S1.
        const std::wstring name = L"S" + std::to_wstring(m_discDiameters.size() - i);
        SetMeasurement(name, CValue(diameter, CValue::UNIT_UM));
        squares += diameter * diameter;
    }
    if (!m_discDiameters.empty() && GetCaliperCount() >= 3) {
        // Pi/4 times the length times the mean squared diameter. If every diameter were 40,000 µm
        // and the length 80,000 µm, this would be about 1.005e14 µm³, or 100.5 ml.
        const double cubicMicrons = squares * length.getValue() * 0.7853981633974483 /
                                    static_cast<double>(m_discDiameters.size());
        // 1 ml is 10^12 µm³.
        SetMeasurement(L"V", CValue(cubicMicrons / 1e12, CValue::UNIT_ML));
    } else {
        // A volume from an earlier state must not outlive its discs or its apex caliper.
        DeleteMeasurement(L"V");
    }
}

void CSimpsonsTrace::Trigger()
{
    // Read once before any caliper is added, so a single press takes just one step.
    const unsigned int count = GetCaliperCount();
    if (count == 0) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(0);
    } else if (count == 1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(1);
    } else if (count == 2) {
        // The third press adds the current point to the trace and puts the apex caliper at the
        // default that CalcLength kept while the base calipers existed.
        AddTracePoint(GetCurrentPt(), false);
        AddCaliper(m_apexDefault);
        LockToCaliper(2);
    } else if (GetCalMoving() == -1) {
        LockToCaliper(count - 1);
    }
    CMeasurement::Trigger();
}

bool CSimpsonsTrace::IsComplete() const
{
    return GetCaliperCount() >= 3;
}

void CSimpsonsTrace::Draw(CDC* dc, bool mask)
{
    if (!(m_apex == m_base) && GetCaliperCount() >= 3)
        DrawLine(dc, m_apex, m_base, mask, 0, true, false);
    if (m_drawDashes) {
        for (std::size_t i = 1; i < m_tracePoints.size(); ++i)
            DrawLine(dc, m_tracePoints[i - 1], m_tracePoints[i], mask, 0, false, false);
    } else {
        const COLORREF color = mask ? RGB(0, 0, 0) : m_color;
        for (const UPoint& point : m_tracePoints)
            DrawConnectPoint(dc, point.x, point.y, color, -1);
    }
    // Closes the outline along the base.
    if (m_tracePoints.size() >= 3 && GetCaliperCount() >= 3)
        DrawLine(dc, GetCaliperPt(0), GetCaliperPt(1), mask, 0, false, false);
    CMeasurement::Draw(dc, mask);
}

void CSimpsonsTrace::GetItems(std::vector<CToolItem>& items) const
{
    CTraceArea::GetItems(items);
    items.emplace_back(L"LEN", CValue::UNIT_MM, true);
    items.emplace_back(L"V", CValue::UNIT_ML, true);
    for (int disc = 1; disc <= kDiscs; ++disc)
        items.emplace_back(L"S" + std::to_wstring(disc), CValue::UNIT_CM, true);
}

void CSimpsonsTrace::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    CTraceArea::FillActionList(element);
    kvzXMLNode parent = element;
    // Caliper 0 is not written here; with three calipers this gives two moves, for 1 and 2, and
    // the closing trigger follows them.
    for (unsigned int i = 1; i < GetCaliperCount(); ++i) {
        kvzXMLNode node = parent.createElement(L"move", nullptr);
        node.setAttributeInt(L"x", GetCaliperPt(i).x);
        node.setAttributeInt(L"y", GetCaliperPt(i).y);
    }
    parent.createElement(L"trigger", nullptr);
}
