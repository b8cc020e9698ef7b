/*
 * Adds a width step to a two-caliper measurement and keeps the ellipse's half-width in step with
 * the pointer. Trigger advances the cycle, Move applies the pointer to whichever part is active,
 * and Finish leaves the width step. The width follows the pointer only while m_widthMode is set
 * and the moving caliper is -1, so StartWidthMode sets both. Derived tools supply the geometry,
 * the renderer and the storage for the last pointer row; the outline, handles and replay list read
 * the half-width from that geometry.
 */
#pragma once

#include "Measurements/CEllipseRenderer.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/EllipseGeometry.h"
#include "Measurements/EllipseWidth.h"
#include "commonui/MouseCapture.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>

// The caliper cycle of a tool whose outline has a width across its axis:
// caliper 0, caliper 1, then the width step, where pointer movement sets the
// half-width (EllipseWidth) while no caliper is active. With direct pointing
// the two width handles can be grabbed. Each tool class keeps its own last
// pointer row of a relative adjustment (LastWidthY).
template <typename Base>
class EllipseWidthTool : public Base {
public:
    void Move(const UPoint& point) override
    {
        CWnd* window = zone();
        if (!window)
            return;
        CMeasurement::Move(point);
        if (this->GetCaliperCount() == 0) {
            this->AddCaliper(point);
            this->LockToCaliper(0);
        }
        // A reference, because Step writes the new row back through it.
        int& lastY = LastWidthY();
        if (this->GetCalMoving() == -1 && m_widthMode) {
            if (directPointing())
                Geometry().SetWidth(EllipseWidth::FromPointer(this->GetCaliperPt(0), this->GetCaliperPt(1), point));
            else
                Geometry().SetWidth(EllipseWidth::Step(Geometry().m_halfWidth, lastY, point, window));
            // The hook runs after the new half-width is stored and before the value is calculated,
            // so a derived tool can update what CalcValue reads. The signal comes last, when the
            // new value is there.
            OnWidthChanged();
            this->CalcValue();
            this->m_moveSignal(this);
        } else {
            // Forgets the row outside the width step, so the next relative adjustment starts with
            // a recording call and not with a jump from an old row.
            lastY = -1;
        }
        if (this->GetCalMoving() != -1)
            this->CalcValue();
    }

    void Trigger() override
    {
        // Remembered before the flag is cleared; otherwise the trigger that ends a width step
        // would count as a grab of the nearest caliper. In a fresh cycle, the trigger on caliper 0
        // adds caliper 1, the next starts the width step, and the one after that goes back to
        // caliper 0.
        const bool wasAdjusting = m_widthMode;
        m_widthMode = false;
        const std::size_t count = this->GetCaliperCount();
        // Nothing is being moved or adjusted, so this trigger picks something up. With direct
        // pointing that can be a width handle, which starts the width step again.
        if (this->GetCalMoving() == -1 && !wasAdjusting && count > 0) {
            this->LockToNearestCaliper();
        } else if (count == 0) {
            this->AddCaliper(this->GetCurrentPt());
            this->LockToCaliper(0);
        } else if (count == 1) {
            this->AddCaliper(this->GetCurrentPt());
            this->LockToCaliper(1);
        } else if (this->GetCalMoving() == -1) {
            this->LockToCaliper(0);
        } else if (this->GetCalMoving() == 0) {
            this->LockToCaliper(1);
        } else {
            StartWidthMode();
            // Set as the width step starts, so IsComplete already holds during the first
            // adjustment. Nothing in this class clears it again.
            m_widthSet = true;
        }
        CMeasurement::Trigger();
    }

    void Finish() override
    {
        // Cleared first, so that a later Move does not go on changing the width of a finished
        // measurement.
        m_widthMode = false;
        CMeasurement::Finish();
    }

    bool IsComplete() const override { return this->GetCaliperCount() >= 2 && m_widthSet; }

    double GetNearestCaliperDistance(const UPoint& point) const override
    {
        double nearest = CMeasurement::GetNearestCaliperDistance(point);
        // The handles count as grab points too, so a pointer near one of them is as close to this
        // tool as one near a caliper. They need both axis ends.
        if (directPointing() && this->GetCaliperCount() >= 2) {
            UPoint first;
            UPoint second;
            GetWidthHandles(first, second);
            nearest = std::min({nearest, pixelDistance(point, first), pixelDistance(point, second)});
        }
        return nearest;
    }

    bool LockToNearestCaliper() override
    {
        if (!directPointing() || this->GetCaliperCount() < 2)
            return CMeasurement::LockToNearestCaliper();
        const UPoint current = this->GetCurrentPt();
        double nearest = 999999999.0;
        unsigned index = this->GetCaliperCount() - 1;
        for (unsigned i = 0; i < this->GetCaliperCount(); ++i) {
            const double distance = pixelDistance(this->GetCaliperPt(i), current);
            if (distance < nearest) {
                nearest = distance;
                index = i;
            }
        }
        UPoint first;
        UPoint second;
        GetWidthHandles(first, second);
        // A handle wins only when it is strictly closer than the nearest caliper; on a tie the
        // caliper is taken.
        if (pixelDistance(first, current) < nearest || pixelDistance(second, current) < nearest) {
            StartWidthMode();
            return true;
        }
        return this->LockToCaliper(index);
    }

    // Nothing changes with fewer than two calipers.
    void GetWidthHandles(UPoint& first, UPoint& second) const
    {
        if (this->GetCaliperCount() >= 2)
            EllipseWidth::Handles(this->GetCaliperPt(0), this->GetCaliperPt(1), Geometry().m_halfWidth, first, second);
    }

    void StartWidthMode()
    {
        CWnd* window = zone();
        if (!window)
            return;
        // Move changes the width only while no caliper is active, so the caliper has to be
        // released here.
        this->SetCalMoving(-1);
        m_widthMode = true;
        // Relative motion starts with the cursor at the axis midpoint. With direct pointing the
        // position itself sets the width, so the cursor is left alone.
        if (!directPointing()) {
            const UPoint a = this->GetCaliperPt(0);
            const UPoint b = this->GetCaliperPt(1);
            POINT centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
            window->ClientToScreen(&centre);
            platform::gui::setCursorPos(centre.x, centre.y);
        }
    }

    float GetHalfWidth() const { return Geometry().m_halfWidth; }
    bool IsWidthMode() const { return m_widthMode; }

protected:
    virtual int& LastWidthY() = 0;
    virtual EllipseGeometry& Geometry() = 0;
    virtual const EllipseGeometry& Geometry() const = 0;
    virtual CEllipseRenderer& Renderer() = 0;
    virtual void OnWidthChanged() {}

    // The outline (highlighted while the width is adjusted) and, for direct
    // pointing, the width handles as small marks; then the calipers.
    void DrawOutline(CDC* dc, bool mask)
    {
        if (this->GetCaliperCount() >= 2) {
            // Pen 2 marks the width step, 1 an active caliper and 0 the idle outline.
            Renderer().SelectPen(m_widthMode ? 2 : (this->GetCalMoving() != -1 ? 1 : 0));
            Renderer().Draw(dc, mask);
            if (directPointing()) {
                UPoint first;
                UPoint second;
                GetWidthHandles(first, second);
                // One temporary caliper draws both handles; it is not among the tool's own
                // calipers, so it does not change their count.
                CCaliper handle;
                handle.Create(first, this->GetCaliperStyle());
                handle.SetHalfSize(true);
                handle.DrawCaliper(dc, mask, m_widthMode ? 1 : 0);
                handle.Move(second);
                handle.DrawCaliper(dc, mask, m_widthMode ? 1 : 0);
            }
        }
        CMeasurement::Draw(dc, mask);
    }

    // The caliper actions, then moves of 5 px that a relative replay turns
    // into steps of 3 from the starting half-width of 50, and a trigger.
    void FillActionList(const kvzXMLNode& element) const override
    {
        if (!element.isValid() || !IsComplete())
            return;
        CMeasurement::FillActionList(element);
        kvzXMLNode parent = element;
        const float halfWidth = Geometry().m_halfWidth;
        const int step = halfWidth < 50.0f ? 5 : -5;
        // One move more than the rounded number of steps, since the first only records the row. A
        // half-width of 62 gives 5 moves upwards, four of which add 3 to 50. Other widths are
        // replayed to the nearest step: 60 gives 4 moves and comes back as 59.
        const int count = static_cast<int>(std::fabs(halfWidth - 50.0f) / 3 + 1.5);
        UPoint point = this->GetCaliperPt(this->GetCaliperCount() - 1);
        for (int i = 0; i < count; ++i) {
            point.y += step;
            kvzXMLNode move = parent.createElement(L"move", nullptr);
            move.setAttributeInt(L"x", point.x);
            move.setAttributeInt(L"y", point.y);
        }
        // Ends the width step in the replay, as a user's trigger would.
        parent.createElement(L"trigger", nullptr);
    }

    static bool directPointing() { return MouseCapture::GetInput() == eInputTouch; }
    static double pixelDistance(const UPoint& a, const UPoint& b)
    {
        return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
    }
    // Null without a zone handle; Move and StartWidthMode then return without changing anything.
    CWnd* zone() const { return this->GetZoneHandle() ? CWnd::FromHandle(this->GetZoneHandle()) : nullptr; }

    bool m_widthSet = false;
    bool m_widthMode = false;
};
