/*
 * Declares a zone that keeps one UCurve together with the selection state of its handles. Its
 * overrides take the drawing, mouse, wheel, command and dialog calls that CZone defines, while the
 * const getters let other code look at the curve and the selection without changing them.
 */
#pragma once

#include "Zones/CZone.h"

#include "sysutil/UCurve.h"

#include <string>

// A two-segment transfer curve (start, knee, end) that runs down the zone,
// edited with three handles: by dragging, with the wheel and by commands.
class CZoneCurve : public CZone {
public:
    static constexpr COLORREF kDefaultColor = RGB(79, 79, 79);
    static constexpr COLORREF kHandleColor = RGB(200, 200, 200);
    static constexpr COLORREF kSelectedHandleColor = RGB(255, 144, 128);
    static constexpr COLORREF kShadowColor = RGB(128, 128, 128);

    explicit CZoneCurve(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    void MouseLeave() override;
    void MouseMove(CPoint point) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    void ReadCurve();
    void WriteCurve();
    void MoveKneeDown();
    void MoveKneeUp();

    // The reference points into the zone, so it shows later changes to the curve and must not be
    // kept longer than the zone.
    const UCurve& GetCurve() const { return m_curve; }
    bool IsStartSelected() const { return m_editStart; }
    bool IsKneeSelected() const { return m_editKnee; }
    bool IsEndSelected() const { return m_editEnd; }
    bool IsWheelActive() const { return m_wheelActive; }
    // The read-out DrawValue writes for the selected handle; empty for none.
    std::wstring GetValueText() const;

protected:
    void UpdateZone(bool force) override;

private:
    // Resets the three handle flags together but leaves m_wheelActive as it was.
    void ClearHandles() { m_editStart = m_editKnee = m_editEnd = false; }
    void Repaint();
    void DrawHandles(CDC* dc);
    void DrawValue(CDC* dc);

    // The flags are independent, so nothing in their type stops two from being set at once; code
    // that selects one handle has to clear the others.
    bool m_editStart = false;
    bool m_editKnee = false;
    bool m_editEnd = false;
    UCurve m_curve{0, 0, 0, 0};
    bool m_wheelActive = false;
};
