/*
 * Records the path of the locked end caliper as trace points and samples them into Doppler results
 * as the path grows. Move hands a pointer position to EraseBackwards first and, if that declines,
 * to AddTracePoint, then recalculates. The lead-in is filled along with the first trace point and
 * the lead-out by Finish; both are drawn but do not enter the calculation. A trigger on a stopped
 * trace drops the lead-out and goes on from the end.
 */
#include "Measurements/CSpectrumTraceSmooth.h"

#include "Measurements/DopplerVelocity.h"
#include "commonui/CDopplerScaling.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <climits>
#include <cstdlib>

CSpectrumTraceSmooth::CSpectrumTraceSmooth()
{
    m_drawLines = true;
}

void CSpectrumTraceSmooth::Reset()
{
    m_tracePoints.clear();
    m_leadIn.clear();
    m_leadOut.clear();
    CMeasurement::Reset();
}

void CSpectrumTraceSmooth::PutPointerOn(const UPoint& point) const
{
    POINT screen{point.x, point.y};
    Zone()->ClientToScreen(&screen);
    platform::gui::setCursorPos(screen.x, screen.y);
}

// A position left of the last point never reaches AddTracePoint, so recorded columns do not run
// backwards. A point is dropped only when the pointer is within one row of it: with (100,50) and
// (106,52), a move to (104,52) removes the second and puts the pointer on (100,50), while (104,60)
// removes nothing and returns the pointer to (106,52). The first point stays.
bool CSpectrumTraceSmooth::EraseBackwards(const UPoint& point)
{
    if (GetCaliperCount() < 2 || m_tracePoints.empty() || GetCalMoving() == -1 || point.x >= m_tracePoints.back().x)
        return false;
    if (m_tracePoints.size() >= 2 && std::abs(point.y - m_tracePoints.back().y) <= 1)
        m_tracePoints.pop_back();
    PutPointerOn(m_tracePoints.back());
    return true;
}

void CSpectrumTraceSmooth::Move(const UPoint& point)
{
    CMeasurement::Move(point);
    if (GetCaliperCount() == 0) {
        PlaceFirst(point);
    } else if (GetCaliperCount() == 1 && GetCalMoving() == 0 && MouseCapture::GetInput() == eInputTouch) {
        // With touch input the first movement of caliper 0 adds the end caliper, so tracing starts
        // without a second trigger.
        AddCaliper(point);
        LockToCaliper(1);
    }
    // The zone is tested first because EraseBackwards uses it to place the pointer.
    if (!Zone() || EraseBackwards(point))
        return;
    if (GetCaliperCount() == 2 && GetCalMoving() != -1)
        AddTracePoint(point);
    if (GetCalMoving() != -1)
        CalcValue();
}

void CSpectrumTraceSmooth::AddTracePoint(const UPoint& point)
{
    if (m_tracePoints.empty()) {
        BaselineColumn(point.x, point.y, m_leadIn);
        m_tracePoints.push_back(point);
    } else {
        const UPoint& last = m_tracePoints.back();
        // From (100,50), a move to (104,54) is dropped and one to (105,50) is kept.
        if (std::abs(point.x - last.x) >= kMinSpacing || std::abs(point.y - last.y) >= kMinSpacing)
            m_tracePoints.push_back(point);
    }
    if (m_tracePoints.size() > kMaxTracePoints)
        Finish();
}

// The baseline row itself is left out, and the last point may pass the row by up to a step less
// one: from baseline 100 to row 88 with step 5 come 95, 90 and 85. Equal rows give no points.
void CSpectrumTraceSmooth::BaselineColumn(int column, int row, std::vector<UPoint>& points) const
{
    int r = static_cast<int>(CDopplerScaling::GetPixelBaseline(GetVariable(mvBaseline)));
    // A step of 0 would never reach the row.
    if (m_connectorStep <= 0)
        return;
    if (r > row) {
        while (r > row) {
            r -= m_connectorStep;
            points.emplace_back(column, r);
        }
        return;
    }
    while (r < row) {
        r += m_connectorStep;
        points.emplace_back(column, r);
    }
}

void CSpectrumTraceSmooth::Trigger()
{
    const unsigned count = GetCaliperCount();
    if (count < 2) {
        AddCaliper(GetCurrentPt());
        LockToCaliper(GetCaliperCount() - 1);
    } else if (GetCalMoving() == -1) {
        // Go on tracing from the end.
        m_leadOut.clear();
        LockToCaliper(1);
    }
    CMeasurement::Trigger();
}

void CSpectrumTraceSmooth::Finish()
{
    if (!m_tracePoints.empty()) {
        // BaselineColumn appends, so finishing a second time would otherwise double the column.
        m_leadOut.clear();
        BaselineColumn(m_tracePoints.back().x, m_tracePoints.back().y, m_leadOut);
    }
    CMeasurement::Finish();
}

bool CSpectrumTraceSmooth::GoBack()
{
    if (m_tracePoints.size() < 2)
        return false;
    // The size check above keeps this subtraction from wrapping. Three points become one, for
    // which CalcValue publishes nothing, and a locked caliper then moves back onto the new end.
    m_tracePoints.resize(m_tracePoints.size() - 2);
    CalcValue();
    const int active = GetCalMoving();
    // With the trace gone the caliper stays where it is.
    if (active != -1 && !m_tracePoints.empty())
        m_calipers[static_cast<std::size_t>(active)].Move(m_tracePoints.back());
    return LockToCaliper(static_cast<unsigned>(active));
}

void CSpectrumTraceSmooth::CalcValue()
{
    if (!Zone() || m_tracePoints.size() < 2)
        return;
    CDopplerTrace trace;
    // Without a client height no row can be turned into a velocity.
    if (!SampleLine(m_tracePoints, trace, ClientHeight()))
        return;
    PublishTraceResults(trace, dopplervelocity::PackageWantsMagnitudes());
}

void CSpectrumTraceSmooth::Draw(CDC* dc, bool mask)
{
    for (const std::vector<UPoint>* points : {&m_leadIn, &m_tracePoints, &m_leadOut}) {
        if (m_drawDashes) {
            // Lines join points within one list only; the lists are not linked to each other.
            for (std::size_t i = 1; i < points->size(); ++i)
                DrawLine(dc, (*points)[i - 1], (*points)[i], mask, 0, false, false);
            continue;
        }
        for (const UPoint& point : *points)
            DrawConnectPoint(dc, point.x, point.y, mask ? RGB(0, 0, 0) : m_color, -1);
    }
    if (m_tracePoints.size() >= 2)
        DrawMarkers(dc, m_tracePoints.front().x, INT_MAX,
                    [&](int column) { return RowAt(m_tracePoints, column); }, false);
    CMeasurement::Draw(dc, mask);
}

void CSpectrumTraceSmooth::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    AppendMove(parent, GetCaliperPt(0));
    parent.createElement(L"trigger", nullptr);
    // The end caliper gets no move of its own; the trace points stand for its path.
    for (const UPoint& point : m_tracePoints)
        AppendMove(parent, point);
}
