#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

#include <cstdint>
#include <string>

// The region-of-interest box over the B image, "ROI" in element units by B
// samples: the region of a 3-D/4-D acquisition with its optional cut line
// (kind 0), the region HD zoom enlarges (kind 1) and the region of the
// elastography modes (kind 2). It publishes the box's pixels, depth and cut
// line offsets, switches HD zoom and pulls the focus to the box's middle
// shortly after every move.
class CZoneROI : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kFocusTimer = 1;
    enum Kind : int { kRoi3D = 0, kHDZoom = 1, kElasto = 2 };

    explicit CZoneROI(const ZoneInfo& info);
    ~CZoneROI() override;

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

    // Keeps the box inside the B image at the minimum size, the height a
    // multiple of 4 except for the elastography box.
    static void ClampRoi(CRect& roi, const CRect& bImage, int minWidth, int minHeight, int handle, int kind);

    // The ROI with its top raised and its bottom lowered to multiples of 4
    // of height, as HD zoom acquires it.
    static CRect HDImageRect(const CRect& roi);

    int GetKind() const { return m_kind; }
    const CRect& GetRoi() const { return m_roi; }
    int GetHandle() const { return m_handle; }
    int GetMinWidth() const { return m_minWidth; }
    int GetMinHeight() const { return m_minHeight; }
    // The cut line's ends as last drawn, in client pixels.
    CPoint GetCutLeft() const { return m_cutLeft; }
    CPoint GetCutRight() const { return m_cutRight; }
    // The text written at the bottom as last drawn; empty when none.
    const std::wstring& GetMessageText() const { return m_message; }

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    bool UserModeAllows() const;
    void ToggleHDZoom();
    void SwitchHDZoom();
    void SignalHDZoom() const;
    void TrimToSteps();
    void MoveRoi(CPoint point, int handle);
    void PublishGeometry();
    CRect RoiPixels() const;
    int Depth4D() const;
    CPoint HandlePoint(bool moveCursor);
    bool IsResizing() const;
    void DrawRoi(CDC* dc, bool mask);
    void DrawCutLine(CDC* dc, COLORREF colour);
    void DrawMessage(CDC* dc, COLORREF colour);

    int m_kind = kRoi3D;
    CRect m_roi;
    CRect m_roiLines;
    int m_handle = 0;
    int m_lastHandle = -1;
    int m_minWidth = 0;
    int m_minHeight = 0;
    std::uintptr_t m_timer = 0;
    int m_flip = 0;
    int m_cutAngle = 0;
    int m_stepsPerFrame = 0;
    int m_lineDensity4D = 0;
    int m_rawOffsets[2] = {0, 0};
    bool m_cutLineOn = false;
    bool m_fixedRoi = false;
    int m_savedFocusCount = 1;
    CPoint m_cutLeft;
    CPoint m_cutRight;
    std::wstring m_message;
};
