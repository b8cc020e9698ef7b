#pragma once

#include "Measurements/AreaReduction.h"
#include "Measurements/CMeasurement.h"
#include "foundation/kvzXMLNode.h"

#include <deque>
#include <vector>

// A free-hand contour of an area reduction tool: a polyline that grows at
// whichever end its caliper is dragged, closed by a straight segment from its
// last point back to its first. Points nearer the end than the minimum
// spacing are dropped; past the point limit the tool is finished.
template <typename Base>
class TracedContour : public Base {
public:
    using Trace = std::deque<UPoint>;
    using Base::Base;

    static constexpr std::size_t kMaxTracePoints = 10000;

    CValue CalcTraceArea(const Trace& trace) const
    {
        if (trace.empty())
            return CValue(0.0f, CValue::UNIT_NONE);
        return this->CalcArea(std::vector<UPoint>(trace.begin(), trace.end()));
    }

    // The closing segment counts only from three points on.
    CValue CalcTraceCircumference(const Trace& trace) const
    {
        if (trace.empty())
            return CValue(0.0f, CValue::UNIT_UM);
        return this->CalcCircumference(std::vector<UPoint>(trace.begin(), trace.end()), true);
    }

protected:
    // Micrometres between accepted points: coarser for coarse pixels.
    int traceSpacing() const { return this->GetVariable(mvMicronsX) < 150 ? 1000 : 1500; }

    void addTracePoint(Trace& trace, const UPoint& point, bool back)
    {
        if (trace.empty()) {
            trace.push_back(point);
        } else if (this->CalcDistance(point, back ? trace.back() : trace.front()).getValue() >= traceSpacing()) {
            if (back)
                trace.push_back(point);
            else
                trace.push_front(point);
        }
        if (trace.size() > kMaxTracePoints)
            this->Finish();
    }

    // Direct pointing: the first movement after caliper 2 puts caliper 3 and
    // the trace's first point under the pointer.
    void startTrace(Trace& trace, const UPoint& point)
    {
        this->AddCaliper(point);
        this->LockToCaliper(3);
        addTracePoint(trace, point, false);
    }

    // Takes the end point off and puts the caliper on the new end; never
    // shortens the trace below one point.
    bool undoTracePoint(Trace& trace, int caliper, bool back)
    {
        if (trace.size() < 2)
            return false;
        if (back)
            trace.pop_back();
        else
            trace.pop_front();
        this->MoveCaliper(caliper, back ? trace.back() : trace.front());
        this->CalcValue();
        return this->LockToCaliper(static_cast<unsigned int>(caliper));
    }

    void drawTrace(CDC* dc, const Trace& trace, bool mask)
    {
        if (this->m_drawDashes) {
            for (std::size_t i = 1; i < trace.size(); ++i)
                this->DrawLine(dc, trace[i - 1], trace[i], mask, 0, false, false);
        } else {
            const COLORREF color = mask ? RGB(0, 0, 0) : this->m_color;
            for (const UPoint& point : trace)
                this->DrawConnectPoint(dc, point.x, point.y, color, -1);
        }
        if (trace.size() >= 3) {
            // Dotted at the spacing, in whole pixels.
            const int micronsX = this->GetVariable(mvMicronsX);
            this->DrawLine(dc, trace.front(), trace.back(), mask, micronsX > 0 ? traceSpacing() / micronsX : 0, false,
                           false);
        }
    }

    // One move per point from the back end to the front: the replayed caliper
    // grows the trace at its front end.
    static void appendTraceMoves(kvzXMLNode& parent, const Trace& trace)
    {
        for (auto point = trace.rbegin(); point != trace.rend(); ++point)
            AppendMoveAction(parent, *point);
    }
};
