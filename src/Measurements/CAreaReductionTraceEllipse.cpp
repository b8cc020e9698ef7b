/*
 * Pairs an ellipse with a freehand trace and publishes the measurements of both and the reduction
 * between their areas. Calipers 0 and 1 and a width define the ellipse, handled by the helpers of
 * the two-ellipse tool; calipers 2 and 3 are the ends of the trace. Trigger and Move lead the
 * placement from the ellipse to the trace. Once the trace exists, dragging either end adds points
 * to it, and GoBack takes them away at the end being dragged.
 */
#include "Measurements/CAreaReductionTraceEllipse.h"

#include "Measurements/AreaReduction.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"

// Separate from the two-ellipse tool's variable of the same name, so width steps in one kind of
// tool do not disturb the other.
int CAreaReductionTraceEllipse::s_lastWidthY = -1;

namespace {

bool AreaReductionTraceEllipseDirectPointing()
{
    return MouseCapture::GetInput() == eInputTouch;
}

} // namespace

CAreaReductionTraceEllipse::CAreaReductionTraceEllipse()
    : TracedContour(1)
{
}

void CAreaReductionTraceEllipse::CalcValue()
{
    if (GetCaliperCount() < 2)
        return;
    Results results;
    const CValue area1 = addEllipseResults(results, 0);
    CValue area2(0.0f, CValue::UNIT_NONE);
    // The trace is measured only when both its ends exist, and it yields no axes, unlike the
    // ellipse.
    if (GetCaliperCount() > 3) {
        area2 = CalcTraceArea(m_trace);
        results.emplace_back(L"AR2", area2);
        results.emplace_back(L"CIR2", CalcTraceCircumference(m_trace));
    }
    PublishAreaReduction(*this, results, area1, area2, GetToolItem(L"AR1"), GetToolItem(L"AR2"));
    SetMeasurement(results);
}

void CAreaReductionTraceEllipse::Trigger()
{
    const bool wasAdjusting = m_widthMode[0];
    m_widthMode[0] = false;
    const unsigned int count = GetCaliperCount();
    const int active = GetCalMoving();
    if (active == -1 && !wasAdjusting && count > 0 && m_ellipseDone[0] && m_traceDone) {
        LockToNearestCaliper();
    } else if (count < 3) {
        placeEllipseOne(count);
    } else if (count == 3) {
        // The flag is set as the trace begins, not when it ends, so IsComplete can hold while the
        // trace is still being drawn.
        m_traceDone = true;
        AddCaliper(GetCurrentPt());
        LockToCaliper(3);
    } else if (!AreaReductionTraceEllipseDirectPointing()) {
        // The editing cycle: 0 → 1 → width → 2 → 3 → 0.
        if (active == -1 && wasAdjusting) {
            // This tool has a single width, so leaving it leads to caliper 2 without asking which
            // one it was.
            LockToCaliper(2);
        } else if (active == 0 || active == 2) {
            LockToCaliper(static_cast<unsigned int>(active + 1));
        } else if (active == 1) {
            StartWidthMode(0);
            m_ellipseDone[0] = true;
        } else if (active == 3) {
            LockToCaliper(0);
            m_traceDone = true;
        }
    }
    CMeasurement::Trigger();
}

void CAreaReductionTraceEllipse::Move(const UPoint& point)
{
    CWnd* window = zone();
    if (!window)
        return;
    CMeasurement::Move(point);
    if (GetCaliperCount() == 0) {
        AddCaliper(point);
        LockToCaliper(0);
    }
    const unsigned int count = GetCaliperCount();
    const int active = GetCalMoving();
    if (active == -1 && m_widthMode[0]) {
        adjustWidth(0, point, window, s_lastWidthY);
    } else if ((active == 2 || active == 3) && count == 4) {
        // The last argument tells which end grows: true for caliper 2, false for caliper 3. GoBack
        // passes the same flag, so points come off the end they were added to.
        addTracePoint(m_trace, point, active == 2);
    } else if (AreaReductionTraceEllipseDirectPointing() && count == 3 && active != -1) {
        // The trace starts with the first movement after caliper 2 was put
        // at the ellipse's centre; caliper 2 stays on its back end.
        m_traceDone = true;
        startTrace(m_trace, point);
    } else {
        s_lastWidthY = -1;
    }
    if (GetCalMoving() != -1)
        CalcValue();
}

bool CAreaReductionTraceEllipse::IsComplete() const
{
    return GetCaliperCount() > 3 && m_ellipseDone[0] && m_traceDone;
}

bool CAreaReductionTraceEllipse::GoBack()
{
    const int active = GetCalMoving();
    // With neither end of the trace active there is nothing to take back, and the caller gets
    // false.
    if (active != 2 && active != 3)
        return false;
    return undoTracePoint(m_trace, active, active == 2);
}

void CAreaReductionTraceEllipse::Reset()
{
    m_traceDone = false;
    m_trace.clear();
    // The base clears the ellipse's flags and sets the half-width back to 50, from which the
    // replayed width moves count.
    CAreaReductionEllipseEllipse::Reset();
}

void CAreaReductionTraceEllipse::Draw(CDC* dc, bool mask)
{
    if (GetCaliperCount() > 1)
        drawEllipse(dc, mask, 0);
    if (GetCaliperCount() > 3)
        drawTrace(dc, m_trace, mask);
    CMeasurement::Draw(dc, mask);
}

void CAreaReductionTraceEllipse::GetDisplays(std::set<EDisplayType>& displays) const
{
    CAreaReductionEllipseEllipse::GetDisplays(displays);
    displays.insert(static_cast<EDisplayType>(5)); // Live 3D
}

void CAreaReductionTraceEllipse::FillActionList(const kvzXMLNode& element) const
{
    if (!element.isValid() || !IsComplete())
        return;
    kvzXMLNode parent = element;
    for (unsigned int i = 0; i < 2; ++i) {
        AppendMoveAction(parent, GetCaliperPt(i));
        parent.createElement(L"trigger", nullptr);
    }
    appendWidthMoves(parent, 0);
    // This trigger ends the width and places caliper 2 at the ellipse's centre; the move after it
    // carries that caliper to its recorded position.
    parent.createElement(L"trigger", nullptr);
    AppendMoveAction(parent, GetCaliperPt(2));
    // With three calipers placed, this trigger adds caliper 3, which the trace moves then drag
    // along. No trigger follows them.
    parent.createElement(L"trigger", nullptr);
    appendTraceMoves(parent, m_trace);
}
