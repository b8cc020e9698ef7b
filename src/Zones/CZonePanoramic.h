#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

// Extended field-of-view imaging from the operator's side: starts, ends and
// cancels the panoramic builder's acquisition, shows the acquisition ROI
// over the live image with its top and bottom edges to drag, and switches
// the view of the composed image with its zoom, rotation and offsets. The
// composed image itself is drawn by the display, which reads "Pano View".
class CZonePanoramic : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr UINT kMainWindowCommand = WM_APP + 2;
    static constexpr WPARAM kViewToggled = 17;
    static constexpr UINT kAcquisitionEnding = WM_APP + 5;
    static constexpr UINT kAcquisitionEnded = WM_APP + 4;

    explicit CZonePanoramic(const ZoneInfo& info);
    ~CZonePanoramic() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    int GetActiveEdge() const { return m_activeEdge; }
    int GetLastMovedEdge() const { return m_lastMovedEdge; }

protected:
    void UpdateZone(bool force) override;

private:
    void StartAcquisition();
    void EndAcquisition();
    void ToggleView();
    // Steps, or resets with a reset value, a view variable while the view is on.
    void AdjustView(const char* id, int step, int reset);
    void SignalViewTexts();
    bool IsFrozen() const;
    // Where the mouse holds edge 0 (top) or 1 (bottom) of the ROI.
    POINT EdgePosition(int edge) const;
    // Moves the edge to the client point.
    void MoveEdge(int edge, CPoint point);
    void DrawRoi(CDC* dc, bool mask);

    int m_activeEdge = 0;
    int m_lastMovedEdge = -1;
};
