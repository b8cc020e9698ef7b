/*
 * Collects pointer positions into a deque and measures them as a closed polygon. Caliper 0 owns
 * the back of the deque and caliper 1 the front, and every method that adds, removes or replays
 * points relies on that pairing. Move places the calipers and grows the trace, Trigger adds or
 * switches calipers, and CalcValue turns the current points into area and circumference. Points
 * are accepted only once both calipers exist and one of them is held.
 */
#include "Measurements/CTraceArea.h"

#include "Measurements/ImageToolDisplays.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"

CTraceArea::CTraceArea(bool solid)
{
    m_penStyle = solid ? 0 : 2;
    m_drawLines = true;
}

int CTraceArea::CaptureSpacing() const
{
    return GetVariable(mvMicronsX) < 150 ? 1000 : 1500;
}

std::vector<UPoint> CTraceArea::TracePolygon() const
{
    return {m_tracePoints.begin(), m_tracePoints.end()};
}

// The first point is accepted unconditionally; later ones are dropped when nearer to their end of
// the trace than the capture spacing. With 100 microns per pixel the spacing is 1000, so a point 9
// pixels away is ignored and one 10 pixels away is kept. The 10001st point finishes the tool.
void CTraceArea::AddTracePoint(const UPoint& point, bool atBack)
{
    if (m_tracePoints.empty()) {
        m_tracePoints.push_back(point);
    } else {
        const UPoint& reference = atBack ? m_tracePoints.back() : m_tracePoints.front();
        if (CalcDistance(point, reference).getValue() >= CaptureSpacing()) {
            if (atBack)
                m_tracePoints.push_back(point);
            else
                m_tracePoints.push_front(point);
        }
    }
    if (m_tracePoints.size() > kMaxTracePoints)
        Finish();
}

void CTraceArea::Move(const UPoint& point)
{
    CMeasurement::Move(point);
    const std::size_t count = GetCaliperCount();
    if (count == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    } else if (count == 1 && GetCalMoving() == 0 && MouseCapture::GetInput() == eInputTouch) {
        // Under touch input the second caliper comes from movement, without a trigger. The count
        // was read beforehand, so this move places the caliper and adds no trace point.
        AddCaliper(point);
        LockToCaliper(1);
    } else if (count == 2 && GetCalMoving() != -1) {
        AddTracePoint(point, GetCalMoving() != 1);
    }
    if (GetCalMoving() != -1)
        CalcValue();
}

void CTraceArea::Trigger()
{
    const std::size_t count = GetCaliperCount();
    if (count == 0) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(0);
    } else if (count == 1) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(1);
    } else if (GetCalMoving() == -1) {
        LockToNearestCaliper();
    } else if (MouseCapture::GetInput() != eInputTouch) {
        // Touch input skips this swap, so a tap leaves the held caliper as it is.
        LockToCaliper(GetCalMoving() == 0 ? 1 : 0);
    }
    CMeasurement::Trigger();
}

bool CTraceArea::ManualFinish()
{
    return GetCalMoving() == 0 || GetCalMoving() == 1;
}

bool CTraceArea::IsComplete() const
{
    return GetCaliperCount() == 2;
}

bool CTraceArea::GoBack()
{
    // At least two points are required so that one is left after the pop; front() and back() below
    // would be undefined on an empty deque.
    if (m_tracePoints.size() < 2 || GetCalMoving() == -1)
        return false;
    const int active = GetCalMoving();
    if (active == 1)
        m_tracePoints.pop_front();
    else
        m_tracePoints.pop_back();
    CalcValue();
    MoveCaliper(active, active == 1 ? m_tracePoints.front() : m_tracePoints.back());
    return LockToCaliper(static_cast<unsigned>(active));
}

void CTraceArea::Reset()
{
    m_tracePoints.clear();
    CMeasurement::Reset();
}

void CTraceArea::CalcValue()
{
    if (m_tracePoints.empty())
        return;
    const std::vector<UPoint> polygon = TracePolygon();
    Results results{
        {L"AR", CValueVariant(CalcArea(polygon))},
        {L"CIR", CValueVariant(CalcCircumference(polygon, true))},
    };
    SetMeasurement(results);
}

void CTraceArea::Draw(CDC* dc, bool mask)
{
    if (m_drawDashes) {
        for (std::size_t i = 1; i < m_tracePoints.size(); ++i)
            DrawLine(dc, m_tracePoints[i - 1], m_tracePoints[i], mask, 0, false, false);
    } else {
        const COLORREF color = mask ? RGB(0, 0, 0) : m_color;
        for (const UPoint& point : m_tracePoints)
            DrawConnectPoint(dc, point.x, point.y, color, -1);
    }
    if (DrawsClosingLine() && m_tracePoints.size() >= 3 && GetCaliperCount() == 2) {
        const int micronsX = GetVariable(mvMicronsX);
        // Converts the spacing from microns to whole pixels, guarding against a zero scale: 1500 /
        // 200 gives 7.
        const int spacing = micronsX != 0 ? CaptureSpacing() / micronsX : 0;
        DrawLine(dc, m_tracePoints.front(), m_tracePoints.back(), mask, spacing, false, false);
    }
    CMeasurement::Draw(dc, mask);
}

void CTraceArea::GetItems(std::vector<CToolItem>& items) const
{
    // The first letter picks the unit: "AR" is in square centimetres, the other three in
    // millimetres.
    for (const wchar_t* name : {L"AR", L"CIR", L"SA", L"LA"})
        items.emplace_back(name, name[0] == L'A' ? CValue::UNIT_CM2 : CValue::UNIT_MM, true);
}

void CTraceArea::GetDisplays(std::set<EDisplayType>& displays) const
{
    InsertImageToolDisplays(displays);
}

const char* CTraceArea::GetToolStringID() const
{
    return m_drawDashes ? "mmt.name.continual.line" : "mmt.name.continual";
}

void CTraceArea::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    auto move = [&parent](const UPoint& point) {
        kvzXMLNode node = parent.createElement(L"move", nullptr);
        node.setAttributeInt(L"x", point.x);
        node.setAttributeInt(L"y", point.y);
    };
    move(GetCaliperPt(0));
    parent.createElement(L"trigger", nullptr);
    // Walks from back to front because a replay holds caliper 1 after the trigger and pushes each
    // point to the front, which restores the original order.
    for (auto point = m_tracePoints.rbegin(); point != m_tracePoints.rend(); ++point)
        move(*point);
}
