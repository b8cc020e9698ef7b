/*
 * Builds two hand-drawn contours from pointer moves and triggers and publishes their areas,
 * circumferences and area reduction. The number of calipers placed is the state: Trigger, and at
 * some steps Move, adds the next caliper and locks to it, and further moves extend the trace whose
 * end is held. Calculation and drawing go by the same count, so the second contour takes part only
 * from four calipers on.
 */
#include "Measurements/CAreaReductionTraceTrace.h"

#include "Measurements/AreaReduction.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"

#include <algorithm>

namespace {

bool TraceDirectPointing()
{
    return MouseCapture::GetInput() == eInputTouch;
}

} // namespace

void CAreaReductionTraceTrace::AddTracePoint(const UPoint& point)
{
    const int active = GetCalMoving();
    // The index picks both trace and end: caliper 3 gives trace 3 / 2 = 1 and, being odd, its
    // front end.
    if (active >= 0 && active <= 3)
        addTracePoint(m_traces[active / 2], point, active % 2 == 0);
}

UPoint CAreaReductionTraceTrace::GetTraceCentre(const Trace& trace)
{
    if (trace.empty())
        return UPoint(1003, 1003);
    // The box of the points themselves: a fixed starting minimum would put
    // the centre of a contour lying beyond it outside the contour.
    int minX = trace.front().x, maxX = minX, minY = trace.front().y, maxY = minY;
    for (const UPoint& point : trace) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // Taking half the extent off the maximum rounds an odd width towards the larger side: x from
    // 10 to 15 gives 15 - 2 = 13.
    return UPoint(maxX - (maxX - minX) / 2, maxY - (maxY - minY) / 2);
}

void CAreaReductionTraceTrace::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    Results results;
    const CValue area1 = CalcTraceArea(m_traces[0]);
    // Below four calipers the second area is passed on as a 0 without a unit, and neither AR2 nor
    // CIR2 is listed.
    CValue area2(0.0f, CValue::UNIT_NONE);
    results.emplace_back(L"AR1", area1);
    results.emplace_back(L"CIR1", CalcTraceCircumference(m_traces[0]));
    if (GetCaliperCount() > 3) {
        area2 = CalcTraceArea(m_traces[1]);
        results.emplace_back(L"AR2", area2);
        results.emplace_back(L"CIR2", CalcTraceCircumference(m_traces[1]));
    }
    PublishAreaReduction(*this, results, area1, area2, GetToolItem(L"AR1"), GetToolItem(L"AR2"));
    SetMeasurement(results);
}

void CAreaReductionTraceTrace::Trigger()
{
    // Both are read before a caliper is added, so the old count is also the index of the new
    // caliper.
    const unsigned int count = GetCaliperCount();
    const int active = GetCalMoving();
    if (active == -1 && count > 0 && m_traceDone[0] && m_traceDone[1]) {
        LockToNearestCaliper();
    } else if (count < 2) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(count);
    } else if (count == 2) {
        m_traceDone[0] = true;
        AddCaliper(GetTraceCentre(m_traces[0]));
        LockToCaliper(2);
    } else if (count == 3) {
        m_traceDone[1] = true;
        AddCaliper(GetCurrentPt());
        LockToCaliper(3);
    } else if (!TraceDirectPointing() && active >= 0 && active <= 3) {
        // Without touch, each trigger hands over to the next end: 0, 1, 2, 3 and back to 0.
        LockToCaliper(static_cast<unsigned int>((active + 1) % 4));
        if (active == 1)
            m_traceDone[0] = true;
        else if (active == 3)
            m_traceDone[1] = true;
    }
    CMeasurement::Trigger();
}

void CAreaReductionTraceTrace::Move(const UPoint& point)
{
    if (!GetZoneHandle() || !CWnd::FromHandle(GetZoneHandle()))
        return;
    CMeasurement::Move(point);
    const unsigned int count = GetCaliperCount();
    const int active = GetCalMoving();
    if (count == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    } else if (count == 1 && active == 0 && TraceDirectPointing()) {
        AddCaliper(point);
        LockToCaliper(1);
    } else if ((count == 2 || count == 4) && active >= 0 && active <= 3) {
        AddTracePoint(point);
    } else if (TraceDirectPointing() && count == 3 && active != -1) {
        m_traceDone[1] = true;
        startTrace(m_traces[1], point);
    }
    // Asked afresh, since a step above may have locked a caliper that was not yet there when
    // active was read.
    if (GetCalMoving() != -1)
        CalcValue();
}

bool CAreaReductionTraceTrace::ManualFinish()
{
    return GetCalMoving() >= 0 && GetCalMoving() <= 3;
}

bool CAreaReductionTraceTrace::IsComplete() const
{
    return GetCaliperCount() > 3 && m_traceDone[0] && m_traceDone[1];
}

bool CAreaReductionTraceTrace::GoBack()
{
    const int active = GetCalMoving();
    if (active < 0 || active > 3)
        return false;
    return undoTracePoint(m_traces[active / 2], active, active % 2 == 0);
}

void CAreaReductionTraceTrace::Reset()
{
    m_traces[0].clear();
    m_traces[1].clear();
    CMeasurement::Reset();
}

void CAreaReductionTraceTrace::Draw(CDC* dc, bool mask)
{
    if (GetCaliperCount() > 1)
        drawTrace(dc, m_traces[0], mask);
    if (GetCaliperCount() > 3)
        drawTrace(dc, m_traces[1], mask);
    CMeasurement::Draw(dc, mask);
}

void CAreaReductionTraceTrace::GetItems(std::vector<CToolItem>& items) const
{
    items.emplace_back(L"AR1", CValue::UNIT_MM2, true);
    items.emplace_back(L"AR2", CValue::UNIT_MM2, true);
    items.emplace_back(L"A-Red", CValue::UNIT_PERCENT, true);
}

void CAreaReductionTraceTrace::GetDisplays(std::set<EDisplayType>& displays) const
{
    for (const int type : {0, 2, 4, 6, 7, 9})
        displays.insert(static_cast<EDisplayType>(type));
}

void CAreaReductionTraceTrace::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    // The order follows what Move and Trigger expect. The first move places caliper 0 and its
    // trigger caliper 1, which the trace moves then drag. The trigger at caliper 1 closes contour
    // 1 and places caliper 2, and the one at caliper 2 places caliper 3 for the last trace moves.
    AppendMoveAction(parent, GetCaliperPt(0));
    parent.createElement(L"trigger", nullptr);
    appendTraceMoves(parent, m_traces[0]);
    for (unsigned int i = 1; i <= 2; ++i) {
        AppendMoveAction(parent, GetCaliperPt(i));
        parent.createElement(L"trigger", nullptr);
    }
    appendTraceMoves(parent, m_traces[1]);
}
